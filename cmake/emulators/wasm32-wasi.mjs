// Usage: node wasm32-wasi.mjs MODULE < INPUT
// Runs the game's WebAssembly module outside any browser as a program of
// this system, on the very system layer the home page gives it
// (web/wasi.js): standard input is read as the game waits for it, and its
// end ends the game's input; standard output and error are the process's
// own, a failed read or write given to the game as WASI's error number; the clock
// is the system's (the tests pin it with libfaketime preloaded into Node);
// the module's exit status is the process's. It is how the tests start the
// web build, as Wine starts the Windows programs, so that the behaviour
// suite plays the layer players run (all of it but the count of system
// calls, which Node makes for the module).
import { constants, fstatSync, openSync, read, readFileSync, writeSync } from "node:fs";
import { argv, exit } from "node:process";
import { runInThisContext } from "node:vm";

const zgadywankaGame = runInThisContext(
  `${readFileSync(new URL("../../web/wasi.js", import.meta.url), "utf8")}\nzgadywankaGame;`,
);

// WASI's error numbers for the errors a write can meet here; any other is EIO.
const ERRORS = { EAGAIN: 6, EBADF: 8, EFBIG: 22, EIO: 29, ENOSPC: 51, EPIPE: 64 };

// Node makes its standard streams non-blocking when they are pipes or
// terminals, so a read with no line waiting yet, or a write to a full pipe,
// would fail as if the stream were broken. Such a stream is opened anew for
// the game, blocking as a console program's is. Anything else is kept as it
// is: a file opened anew would lose its place, and output appended to it
// would overwrite it; what cannot be read (a folder) must fail as it would.
const stream = (fd, name, flags) => {
  const kind = fstatSync(fd);
  return kind.isFIFO() || kind.isSocket() || kind.isCharacterDevice() ? openSync(`/dev/${name}`, flags) : fd;
};
const input = stream(0, "stdin", constants.O_RDONLY);
const streams = {
  1: stream(1, "stdout", constants.O_WRONLY),
  2: stream(2, "stderr", constants.O_WRONLY),
};

const piece = new Uint8Array(64 * 1024);
const [module] = argv.slice(2);
const game = zgadywankaGame(new WebAssembly.Module(readFileSync(module)), {
  write(fd, bytes) {
    try {
      for (let done = 0; done < bytes.length; ) {
        done += writeSync(streams[fd], bytes, done);
      }
      return 0;
    } catch (error) {
      return ERRORS[error.code] ?? ERRORS.EIO;
    }
  },
  // Standard input is read a piece at a time, the next once the game has
  // read the last and waits for more, into the one buffer: a huge input
  // never waits in memory. The read is the system's, blocking on a pipe or
  // a terminal as for a console program, off the game's thread.
  stopped(waiting) {
    if (waiting) {
      read(input, piece, 0, piece.length, null, (error, count) => {
        if (error) {
          game.end(ERRORS[error.code] ?? ERRORS.EIO);
        } else if (count === 0) {
          game.end();
        } else {
          game.send(piece.subarray(0, count));
        }
      });
    }
  },
  goes() {},
  turn: () => new Promise((resolve) => setImmediate(resolve)),
});
exit(await game.start());
