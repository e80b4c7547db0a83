// wasi.js: the system the game's WebAssembly module runs on, wherever it
// runs: on the home page (zgadywanka.js, which the site serves with this
// file in front of it) and under Node, where the tests play it as a program
// (cmake/emulators/wasm32-wasi.mjs). It gives the module the WASI calls it
// imports and nothing more: standard input from what the host sends,
// standard output and error to the host, the clock in whole seconds, and
// exit; it has no arguments, no environment and no open folder, and every
// other call is answered "not supported". The module is built with
// Asyncify, so a read with no input waiting suspends the game until the
// host sends some, and a long run of input is read a slice of time at a
// time, the host acting in between. Nothing here touches a page: the host
// is handed the module's output and the game's states through callbacks.
//
// zgadywankaGame(module, host) makes one game of a compiled module, where
// host has:
//   write(fd, bytes)  the module's output on 1 or 2: returns 0, or the WASI
//                     error number of a write that failed
//   stopped(waiting)  the game has stopped: to wait for input (true), or to
//                     let the host act in the middle of a long input (false)
//   goes()            the game goes on after a stop
//   turn()            a promise that settles at the host's next turn
// The game's send(bytes) gives it input, end() ends its input (end(error),
// with a WASI error number, where the rest could not be read), and start()
// runs it, settling with its exit status.
"use strict";

function zgadywankaGame(module, host) {
  // WASI's error numbers, as far as they are answered here.
  const SUCCESS = 0;
  const EBADF = 8;
  const EINVAL = 28;
  const ENOSYS = 52;
  const SLICE_MS = 8; // the longest the game runs before the host may act again

  // The game ends through proc_exit, which unwinds the module with this.
  class Exit {
    constructor(code) {
      this.code = code;
    }
  }

  const queue = []; // byte arrays sent, not yet read
  let offset = 0; // how much of queue[0] is read
  let ended = false; // no more input will come: a read then finds its end
  let failure = SUCCESS; // or why the rest of the input could not be read
  let wake = null; // resumes a game waiting for input
  let unwinding = false;
  let rewinding = false;
  let resume = null; // settles when a suspended game may go on
  let sliceStart = 0;
  let memory;
  let exports;
  let stackData; // where Asyncify keeps the suspended game's stack
  const view = () => new DataView(memory.buffer);

  function arrived() {
    if (wake) {
      wake();
      wake = null;
    }
  }

  // Suspends the game at the read it is in; play() resumes it there.
  function suspend(until, waiting) {
    host.stopped(waiting);
    view().setUint32(stackData, stackData + 8, true);
    exports.asyncify_start_unwind(stackData);
    unwinding = true;
    resume = until;
  }

  const calls = {
    args_sizes_get(count, size) {
      view().setUint32(count, 0, true);
      view().setUint32(size, 0, true);
      return SUCCESS;
    },
    args_get() {
      return SUCCESS;
    },
    clock_time_get(id, precision, time) {
      if (id !== 0) {
        return EINVAL; // only the calendar clock, which the draw reads
      }
      const seconds = BigInt(Math.floor(Date.now() / 1000));
      view().setBigUint64(time, seconds * 1000000000n, true);
      return SUCCESS;
    },
    fd_prestat_get() {
      return EBADF; // no folder is open to the game; the C library's start-up asks
    },
    fd_fdstat_get(fd, stat) {
      if (fd > 2) {
        return EBADF;
      }
      const v = view();
      v.setUint8(stat, 2); // a character device, as a console is
      v.setUint16(stat + 2, 0, true);
      v.setBigUint64(stat + 8, fd === 0 ? 0x2n : 0x40n, true); // read, or write
      v.setBigUint64(stat + 16, 0n, true);
      return SUCCESS;
    },
    fd_read(fd, iovs, count, read) {
      if (fd !== 0) {
        return EBADF;
      }
      if (rewinding) {
        exports.asyncify_stop_rewind();
        rewinding = false;
      } else if (queue.length === 0 && !ended) {
        suspend(new Promise((resolve) => (wake = resolve)), true);
        return SUCCESS;
      } else if (queue.length > 0 && performance.now() - sliceStart > SLICE_MS) {
        suspend(host.turn(), false); // a long input: let the host act in between
        return SUCCESS;
      }
      if (queue.length === 0 && failure !== SUCCESS) {
        return failure;
      }
      const v = view();
      let total = 0;
      for (let i = 0; i < count && queue.length > 0; i++) {
        const at = v.getUint32(iovs + 8 * i, true);
        const room = v.getUint32(iovs + 8 * i + 4, true);
        const chunk = queue[0].subarray(offset, offset + room);
        new Uint8Array(memory.buffer, at, chunk.length).set(chunk);
        total += chunk.length;
        offset += chunk.length;
        if (offset === queue[0].length) {
          queue.shift();
          offset = 0;
        }
        if (chunk.length < room) {
          break;
        }
      }
      v.setUint32(read, total, true);
      return SUCCESS;
    },
    fd_write(fd, iovs, count, written) {
      if (fd !== 1 && fd !== 2) {
        return EBADF;
      }
      const v = view();
      let total = 0;
      for (let i = 0; i < count; i++) {
        const at = v.getUint32(iovs + 8 * i, true);
        const length = v.getUint32(iovs + 8 * i + 4, true);
        const error = host.write(fd, new Uint8Array(memory.buffer, at, length));
        if (error !== SUCCESS) {
          return error;
        }
        total += length;
      }
      v.setUint32(written, total, true);
      return SUCCESS;
    },
    environ_sizes_get(count, size) {
      return calls.args_sizes_get(count, size);
    },
    environ_get() {
      return SUCCESS;
    },
    proc_exit(code) {
      throw new Exit(code);
    },
  };
  const notSupported = () => ENOSYS;
  const imports = {
    wasi_snapshot_preview1: new Proxy(calls, {
      get: (target, name) => target[name] || notSupported,
    }),
  };

  // Runs the game until it ends, resuming it at each read it was suspended in.
  async function play() {
    for (;;) {
      sliceStart = performance.now();
      try {
        if (rewinding) {
          exports.asyncify_start_rewind(stackData);
        }
        exports._start();
      } catch (error) {
        if (error instanceof Exit) {
          return error.code;
        }
        throw error;
      }
      if (!unwinding) {
        return 0;
      }
      exports.asyncify_stop_unwind();
      unwinding = false;
      await resume;
      host.goes();
      rewinding = true;
    }
  }

  return {
    send(bytes) {
      queue.push(bytes);
      arrived();
    },
    end(error = SUCCESS) {
      ended = true;
      failure = error;
      arrived();
    },
    // At once, from the module compiled already: on the page the first
    // prompt is then shown in the same turn as the page's parts are wired up.
    start() {
      const instance = new WebAssembly.Instance(module, imports);
      exports = instance.exports;
      memory = exports.memory;
      stackData = memory.grow(1) * 65536;
      view().setUint32(stackData + 4, stackData + 65536, true);
      return play();
    },
  };
}
