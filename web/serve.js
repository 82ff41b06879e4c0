// Serves a site made by `voktool web-package` on 127.0.0.1 with the
// cross-origin isolation headers the program's threads need.
//   node web/serve.js SITE_DIR [PORT] [--no-isolation]
// PORT 0 (the default) takes a free port; the address is printed as
// "serving http://127.0.0.1:PORT/". --no-isolation leaves the headers out
// (to see what the page says then).
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.json': 'application/json', '.data': 'application/octet-stream',
};

// Starts serving `siteDir`; resolves to the server and its address.
function serve(siteDir, { port = 0, isolation = true } = {}) {
  const site = fs.realpathSync(siteDir);
  const server = http.createServer((req, res) => {
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    } catch (e) {
      res.writeHead(400).end();
      return;
    }
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(site, path.normalize(name));
    // Nothing outside the site, and no links out of it.
    let real;
    try {
      real = fs.realpathSync(file);
    } catch (e) {
      res.writeHead(404).end('not found');
      return;
    }
    if (real !== site && !real.startsWith(site + path.sep)) {
      res.writeHead(403).end('forbidden');
      return;
    }
    const headers = { 'Content-Type': types[path.extname(real)] || 'application/octet-stream',
                      'Cache-Control': 'no-cache' };
    if (isolation) {
      headers['Cross-Origin-Opener-Policy'] = 'same-origin';
      headers['Cross-Origin-Embedder-Policy'] = 'require-corp';
    }
    fs.stat(real, (err, st) => {
      if (err || !st.isFile()) {
        res.writeHead(404).end('not found');
        return;
      }
      headers['Content-Length'] = st.size;
      res.writeHead(200, headers);
      if (req.method === 'HEAD') return res.end();
      fs.createReadStream(real).pipe(res);
    });
  });
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.listen(port, '127.0.0.1', () => {
      resolve({ server, url: 'http://127.0.0.1:' + server.address().port + '/' });
    });
  });
}

module.exports = { serve };

if (require.main === module) {
  const args = process.argv.slice(2);
  const [siteArg, portArg] = args.filter((a) => !a.startsWith('--'));
  if (!siteArg) {
    console.error('usage: node serve.js SITE_DIR [PORT] [--no-isolation]');
    process.exit(2);
  }
  serve(siteArg, { port: Number(portArg || 0), isolation: !args.includes('--no-isolation') })
    .then(({ url }) => console.log('serving ' + url), (e) => {
      console.error('serve: ' + e.message);
      process.exit(1);
    });
}
