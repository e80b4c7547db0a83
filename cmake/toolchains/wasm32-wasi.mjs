// Usage: node wasm32-wasi.mjs MODULE [ARGUMENT...] < INPUT
// Runs the game's WebAssembly module outside any browser, under Node's own
// WASI, as a program of this system: standard input, output and error are the
// process's own, the clock is the system's (the tests pin it with libfaketime
// preloaded into Node), and the module's exit status is the process's. It is
// how the tests start the web build, as Wine starts the Windows programs.
import { constants, fstatSync, openSync, readFileSync } from "node:fs";
import { argv, exit } from "node:process";
import { WASI } from "node:wasi";

// Node makes its standard streams non-blocking when they are pipes or
// terminals, so a read with no line waiting yet, or a write to a full pipe,
// would fail in the module as if the stream were broken. Such a stream is
// opened anew for the module, blocking as a console program's is. A file is
// kept as it is: opened anew, it would lose its place, and output appended
// to it would overwrite it.
const stream = (fd, name, flags) =>
  fstatSync(fd).isFile() ? fd : openSync(`/dev/${name}`, flags);
const [module, ...args] = argv.slice(2);
const wasi = new WASI({
  version: "preview1",
  args: [module, ...args],
  env: {},
  stdin: stream(0, "stdin", constants.O_RDONLY),
  stdout: stream(1, "stdout", constants.O_WRONLY),
  stderr: stream(2, "stderr", constants.O_WRONLY),
  returnOnExit: true,
});
const { instance } = await WebAssembly.instantiate(readFileSync(module), {
  wasi_snapshot_preview1: wasi.wasiImport,
});
exit(wasi.start(instance));
