// zgadywanka.js: plays the console game on its home page.
//
// zgadywanka.wasm is main.cpp itself, compiled for WebAssembly (WASI). This
// script gives it the system calls it imports and nothing more: standard
// input from the guess field, standard output and error into the transcript,
// the browser's clock in whole seconds, and exit; it has no arguments, no
// environment and no open folder, and every other call is answered "not
// supported". The module is built with Asyncify, so a read with no line
// waiting suspends the game until the player sends one: no threads, no
// SharedArrayBuffer and no special headers from the server are needed, and
// the page plays from any static host.
"use strict";

(() => {
  // WASI's error numbers, as far as they are answered here.
  const SUCCESS = 0;
  const EBADF = 8;
  const EINVAL = 28;
  const ENOSYS = 52;
  const KEEP_LINES = 1000; // the transcript's longest; older lines are dropped
  const ECHO_CHARS = 100; // a longer line of the player's is echoed cut short
  const SLICE_MS = 8; // the longest the game runs before the page may act again

  // The script runs as soon as it arrives, while the page is still being
  // read: the module is fetched and compiled from then on (load, below), and
  // the page's parts are looked up once they are there (begin).
  const loading = load();
  loading.catch(() => {}); // a failure is shown once the page is there (begin)
  let transcript, form, field, sendButton, status, again;

  // The game ends through proc_exit, which unwinds the module with this.
  class Exit {
    constructor(code) {
      this.code = code;
    }
  }

  // Lines wait here while the game runs and are shown together when it stops
  // for input: a long paste then costs the page only the lines it keeps.
  const pending = [];

  function addLine(text, kind) {
    pending.push([text, kind]);
    if (pending.length > 2 * KEEP_LINES) {
      pending.splice(0, pending.length - KEEP_LINES);
    }
  }

  function show() {
    const fresh = document.createDocumentFragment();
    for (const [text, kind] of pending.splice(0).slice(-KEEP_LINES)) {
      const line = document.createElement("div");
      line.className = kind;
      if (kind === "you") {
        line.setAttribute("aria-hidden", "true"); // shown, but not read out a second time
      }
      line.textContent = text;
      fresh.append(line);
    }
    transcript.append(fresh);
    for (let extra = transcript.childElementCount - KEEP_LINES; extra > 0; extra--) {
      transcript.firstElementChild.remove();
    }
    // Follow the newest line, at the next frame: laying the page out now
    // would cost it before the lines could even be seen. The page scrolls
    // too where the line is off the screen: on a phone, the browser keeps the
    // guess field in view when the keyboard opens, and the transcript's
    // newest line can then be above the screen's top.
    requestAnimationFrame(() => {
      const newest = transcript.lastElementChild;
      if (newest) {
        newest.scrollIntoView({ block: "nearest" });
      }
    });
  }

  // A stream of the game's bytes, shown a whole line at a time; end() shows
  // what is left of a last line that has no line end.
  function output(kind) {
    const decoder = new TextDecoder();
    let partial = "";
    const write = (bytes) => {
      const lines = (partial + decoder.decode(bytes, { stream: true })).split("\n");
      partial = lines.pop();
      for (const line of lines) {
        addLine(line, kind);
      }
    };
    write.end = () => {
      const rest = partial + decoder.decode();
      partial = "";
      if (rest) {
        addLine(rest, kind);
      }
    };
    return write;
  }

  // The next turn of the page's event loop, sooner than setTimeout's.
  function nextTurn() {
    return new Promise((resolve) => {
      const channel = new MessageChannel();
      channel.port1.onmessage = resolve;
      channel.port2.postMessage(null);
    });
  }

  // One game: a fresh instance of the module with its own input and output.
  function newGame(module) {
    const game = {
      queue: [], // byte arrays the player sent, not yet read
      offset: 0, // how much of queue[0] is read
      wake: null, // resumes a game waiting for a line
      unwinding: false,
      rewinding: false,
      resume: null, // settles when a suspended game may go on
      sliceStart: 0,
      over: false,
      streams: { 1: output("game"), 2: output("error") },
    };
    let memory;
    let exports;
    let stackData; // where Asyncify keeps the suspended game's stack
    const view = () => new DataView(memory.buffer);

    game.send = (text) => {
      game.queue.push(new TextEncoder().encode(text));
      if (game.wake) {
        game.wake();
        game.wake = null;
      }
    };

    // Suspends the game at the read it is in; play() resumes it there. While
    // it works the transcript is busy, so that a screen reader waits for its
    // lines; it is not busy once the game waits for the player.
    function suspend(until, waiting) {
      show();
      transcript.setAttribute("aria-busy", String(!waiting));
      view().setUint32(stackData, stackData + 8, true);
      exports.asyncify_start_unwind(stackData);
      game.unwinding = true;
      game.resume = until;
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
        if (game.rewinding) {
          exports.asyncify_stop_rewind();
          game.rewinding = false;
        } else if (game.queue.length === 0) {
          suspend(new Promise((resolve) => (game.wake = resolve)), true);
          return SUCCESS;
        } else if (performance.now() - game.sliceStart > SLICE_MS) {
          suspend(nextTurn(), false); // a long paste: let the page act in between
          return SUCCESS;
        }
        const v = view();
        let total = 0;
        for (let i = 0; i < count && game.queue.length > 0; i++) {
          const at = v.getUint32(iovs + 8 * i, true);
          const room = v.getUint32(iovs + 8 * i + 4, true);
          const chunk = game.queue[0].subarray(game.offset, game.offset + room);
          new Uint8Array(memory.buffer, at, chunk.length).set(chunk);
          total += chunk.length;
          game.offset += chunk.length;
          if (game.offset === game.queue[0].length) {
            game.queue.shift();
            game.offset = 0;
          }
          if (chunk.length < room) {
            break;
          }
        }
        v.setUint32(read, total, true);
        return SUCCESS;
      },
      fd_write(fd, iovs, count, written) {
        const stream = game.streams[fd];
        if (!stream) {
          return EBADF;
        }
        const v = view();
        let total = 0;
        for (let i = 0; i < count; i++) {
          const at = v.getUint32(iovs + 8 * i, true);
          const length = v.getUint32(iovs + 8 * i + 4, true);
          stream(new Uint8Array(memory.buffer, at, length));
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

    game.start = async () => {
      // At once, from the module compiled already: the first prompt is then
      // shown in the same turn as the page's parts are wired up.
      const instance = new WebAssembly.Instance(module, imports);
      exports = instance.exports;
      memory = exports.memory;
      stackData = memory.grow(1) * 65536;
      view().setUint32(stackData + 4, stackData + 65536, true);
      try {
        return await play();
      } finally {
        for (const stream of Object.values(game.streams)) {
          stream.end();
        }
      }
    };

    // Runs the game until it ends, resuming it at each read it was suspended in.
    async function play() {
      for (;;) {
        game.sliceStart = performance.now();
        try {
          if (game.rewinding) {
            exports.asyncify_start_rewind(stackData);
          }
          exports._start();
        } catch (error) {
          if (error instanceof Exit) {
            return error.code;
          }
          throw error;
        }
        if (!game.unwinding) {
          return 0;
        }
        exports.asyncify_stop_unwind();
        game.unwinding = false;
        await game.resume;
        transcript.setAttribute("aria-busy", "true");
        game.rewinding = true;
      }
    }
    return game;
  }

  // The module, fetched from the page's head on (its preload link), and
  // compiled as it arrives where the host names its type, else from the
  // whole file. A failure is given in the player's words, with the cause
  // that was found.
  async function load() {
    if (typeof WebAssembly !== "object") {
      throw new Error(
        "Ta przeglądarka nie obsługuje WebAssembly, bez którego gra tu nie działa. " +
          "Zagraj w innej przeglądarce albo pobierz grę.",
      );
    }
    let response;
    try {
      response = await fetch("zgadywanka.wasm");
    } catch {
      throw new Error(
        location.protocol === "file:"
          ? "Strona jest otwarta z pliku, a z pliku przeglądarka gry nie uruchomi. " +
              "Otwórz ją z serwera WWW albo pobierz grę."
          : "Nie udało się pobrać gry: brak połączenia z serwerem. Spróbuj ponownie później.",
      );
    }
    if (!response.ok) {
      throw new Error(
        `Nie udało się pobrać gry: serwer odpowiedział ${response.status} ${response.statusText}.`,
      );
    }
    try {
      const type = (response.headers.get("Content-Type") || "").trim().toLowerCase();
      if (WebAssembly.compileStreaming && type === "application/wasm") {
        return await WebAssembly.compileStreaming(response);
      }
      return await WebAssembly.compile(await response.arrayBuffer());
    } catch (error) {
      throw new Error(`Plik gry jest uszkodzony (${error.message}).`);
    }
  }

  let compiled = null;
  let game = null;
  const early = []; // lines sent while the module still loads

  // The game has ended. Nothing moves the focus, so an Enter pressed after
  // the win starts nothing; the finished game stays in view, and a new game
  // starts only from "Zagraj jeszcze raz".
  function over(text) {
    show();
    transcript.setAttribute("aria-busy", "false");
    game.over = true;
    field.readOnly = true;
    sendButton.disabled = true;
    status.textContent = text;
    again.hidden = false;
  }

  async function start() {
    status.textContent = "";
    again.hidden = true;
    field.readOnly = false;
    sendButton.disabled = false;
    field.value = "";
    game = newGame(compiled);
    for (const text of early.splice(0)) {
      game.send(text);
    }
    try {
      const code = await game.start();
      over(code === 0 ? "Koniec gry. Gratulacje!" : `Gra zakończona (kod ${code}).`);
    } catch (error) {
      over(`Gra przerwana przez błąd: ${error.message}`);
    }
  }

  // What the player does: send a line, or ask for a new game.
  function wire() {
    // A tap or click on "Wyślij" leaves the focus in the field, so that a
    // phone's keyboard stays open for the next guess.
    sendButton.addEventListener("mousedown", (event) => event.preventDefault());
    form.addEventListener("submit", (event) => {
      event.preventDefault();
      if (game && game.over) {
        return;
      }
      field.focus();
      const text = field.value;
      field.value = "";
      addLine(text.length > ECHO_CHARS ? `${text.slice(0, ECHO_CHARS)}…` : text, "you");
      if (game) {
        game.send(`${text}\n`); // the game shows the line with its answer
      } else {
        show();
        early.push(`${text}\n`);
      }
    });
    // The finished game stays above the new one, set apart by a line.
    again.addEventListener("click", () => {
      addLine("Nowa gra", "rule");
      field.focus();
      start();
    });
  }

  function begin() {
    transcript = document.getElementById("transcript");
    form = document.getElementById("guess-form");
    field = document.getElementById("guess");
    sendButton = form.querySelector("button");
    status = document.getElementById("status");
    again = document.getElementById("again");
    wire();
    loading
      .then((module) => {
        compiled = module;
        return start();
      })
      .catch((error) => {
        transcript.setAttribute("aria-busy", "false");
        field.disabled = true;
        sendButton.disabled = true;
        status.textContent = error.message;
      });
  }
  if (document.readyState === "loading") {
    document.addEventListener("DOMContentLoaded", begin);
  } else {
    begin();
  }

  // After one visit the page plays with no network (service-worker.js).
  // The worker is registered once the page has loaded, so that it takes
  // nothing from the first game; a page opened as a file can have none.
  if ("serviceWorker" in navigator && location.protocol !== "file:") {
    addEventListener("load", () => {
      navigator.serviceWorker.register("service-worker.js").catch(() => {});
    });
  }
})();
