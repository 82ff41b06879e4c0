// Linked before the test programs of the web build (--pre-js): Node's
// VOK_* environment variables reach the program's getenv, which otherwise
// sees only emscripten's defaults.
Module['preRun'] = (Module['preRun'] || []).concat([function () {
  if (typeof process === 'undefined' || !process.env) return;
  for (const name of Object.keys(process.env)) {
    if (name.startsWith('VOK_')) ENV[name] = process.env[name];
  }
}]);
