// Starts "voktool lsp" for the VOK script documents and talks to it over
// its standard input and output.
'use strict';

const vscode = require('vscode');
const { LanguageClient, TransportKind } = require('vscode-languageclient/node');

let client;

function activate(context) {
  const command = vscode.workspace.getConfiguration('vok').get('voktoolPath') || 'voktool';
  const server = { command, args: ['lsp'], transport: TransportKind.stdio };
  client = new LanguageClient('vok-script', 'VOK script', server, {
    documentSelector: [{ scheme: 'file', language: 'vok-script' }],
  });
  context.subscriptions.push(client);
  return client.start();
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
