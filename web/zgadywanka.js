// zgadywanka.js: plays the console game on its home page.
//
// zgadywanka.wasm is main.cpp itself, compiled for WebAssembly (WASI), and
// web/wasi.js, which the site serves in front of this script, is the
// system it runs on. This script is that system's host on the page:
// standard input from the guess field, standard output and error into the
// transcript, a line at a time. The game waits for a line with no threads,
// no SharedArrayBuffer and no special headers from the server, so the page
// plays from any static host.
"use strict";

(() => {
  const KEEP_LINES = 1000; // the transcript's longest; older lines are dropped
  const ECHO_CHARS = 100; // a longer line of the player's is echoed cut short

  // The script runs as soon as it arrives, while the page is still being
  // read: the module is fetched and compiled from then on (load, below), and
  // the page's parts are looked up once they are there (begin).
  const loading = load();
  loading.catch(() => {}); // a failure is shown once the page is there (begin)
  let transcript, form, field, sendButton, status, again;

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

  // The next turn of the page's event loop, sooner than setTimeout's: a
  // message through one channel, whose messages arrive in order. (WebKit
  // makes each new channel, never closed, cost more than the last.)
  const turns = new MessageChannel();
  const waiting = [];
  turns.port1.onmessage = () => waiting.shift()();
  function nextTurn() {
    return new Promise((resolve) => {
      waiting.push(resolve);
      turns.port2.postMessage(null);
    });
  }

  // One game: a fresh instance of the module, its input the lines sent, its
  // output in the transcript. While it works the transcript is busy, so that
  // a screen reader waits for its lines; it is not busy once the game waits
  // for the player.
  function newGame(module) {
    const streams = { 1: output("game"), 2: output("error") };
    const encoder = new TextEncoder();
    const game = zgadywankaGame(module, {
      write(fd, bytes) {
        streams[fd](bytes);
        return 0;
      },
      stopped(waiting) {
        show();
        transcript.setAttribute("aria-busy", String(!waiting));
      },
      goes() {
        transcript.setAttribute("aria-busy", "true");
      },
      turn: nextTurn,
    });
    return {
      over: false,
      send: (text) => game.send(encoder.encode(text)),
      async start() {
        try {
          return await game.start();
        } finally {
          for (const stream of Object.values(streams)) {
            stream.end();
          }
        }
      },
    };
  }

  // The module, fetched as soon as this script runs in the page's head (a
  // preload link would add nothing, and WebKit would fetch it twice), and
  // compiled as it arrives where the host names its type, else from the
  // whole file. A failure is given in the player's words.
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
          ? "Strona jest otwarta z pliku na dysku, a z pliku przeglądarka gry nie uruchomi. " +
              "Otwórz stronę z serwera WWW albo pobierz grę."
          : "Nie udało się pobrać gry: brak połączenia z serwerem. Spróbuj ponownie później.",
      );
    }
    if (!response.ok) {
      throw new Error(
        `Nie udało się pobrać gry: serwer odpowiedział kodem ${response.status}.`,
      );
    }
    try {
      const type = (response.headers.get("Content-Type") || "").trim().toLowerCase();
      if (WebAssembly.compileStreaming && type === "application/wasm") {
        return await WebAssembly.compileStreaming(response);
      }
      return await WebAssembly.compile(await response.arrayBuffer());
    } catch (error) {
      throw new Error("Plik gry jest uszkodzony albo ta przeglądarka nie może go uruchomić.");
    }
  }

  // The field takes the focus as soon as the page is there, so that keys
  // typed while the game loads, or the moment its prompt shows, go into it.
  // The page gives it, not the field's autofocus: some browsers apply that
  // after the game has started, and WebKit even over a focus the player has
  // put elsewhere meanwhile. As autofocus should, it leaves a focus the
  // player has put elsewhere, and an address that names a part of the page
  // (#pobierz), where the browser takes the player; the page's scroll is
  // kept. On a phone, a focus the page gives opens no keyboard: that takes a
  // tap.
  let focusGiven = false;
  function focusFirst() {
    if (focusGiven) {
      return;
    }
    focusGiven = true;
    const active = document.activeElement;
    const part = decodeURIComponent(location.hash.slice(1));
    if ((part && document.getElementById(part)) ||
        (active && active !== document.body && active !== document.documentElement)) {
      return;
    }
    field.focus({ preventScroll: true });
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
      over(ENDS[code] ?? "Gra zakończyła się nieoczekiwanie.");
    } catch {
      over("Grę przerwał błąd przeglądarki. Odśwież stronę, aby zagrać od nowa.");
    }
  }

  // How a game ended, by its exit status, as the program's manual page gives them.
  const ENDS = [
    "Koniec gry. Gratulacje!",
    "Koniec gry bez wygranej: skończyły się dane wejściowe.",
    "Grę przerwał błąd odczytu lub zapisu.",
  ];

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
    focusFirst();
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
