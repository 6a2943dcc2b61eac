// The phone remote: shows the app's current page and its buttons, sends a press as its action
// word, and keeps the connection alive by itself.
"use strict";

(() => {
  const titleView = document.getElementById("title");
  const actionsView = document.getElementById("actions");
  const statusView = document.getElementById("status");
  const noticeView = document.getElementById("notice");

  const socketUrl = new URL("ws", location.href);
  socketUrl.protocol = location.protocol === "https:" ? "wss:" : "ws:";

  // The app sends something at least every few seconds; a longer silence means the network
  // went away under an open socket, which a phone may not notice by itself for minutes.
  const silenceLimitMs = 12000;

  let socket = null;
  let retryMs = 250;
  let retryTimer = 0;
  let silenceTimer = 0;
  let full = false;
  const buttons = new Map();

  // The colours of the app's own buttons.
  const faces = {
    pass: "red",
    fail: "blue",
    roulette: "green",
    all_photos: "grey",
    back: "white",
  };
  const mainFaces = { "スタート": "yellow", "ストップ": "white", "スライドスタート": "blue" };

  function faceOf(action) {
    if (action.id === "main") return mainFaces[action.label] || "yellow";
    return faces[action.id] || "grey";
  }

  function showStatus(text, connected) {
    statusView.textContent = text;
    statusView.classList.toggle("connected", connected);
  }

  function render(state) {
    titleView.textContent = state.title || "";
    document.title = state.title || "リモコン";
    const seen = new Set();
    (state.actions || []).forEach((action, index) => {
      let button = buttons.get(action.id);
      if (!button) {
        button = document.createElement("button");
        button.type = "button";
        button.dataset.action = action.id;
        button.addEventListener("click", () => press(action.id));
        buttons.set(action.id, button);
      }
      button.textContent = action.label;
      button.className = "face-" + faceOf(action);
      button.disabled = !action.enabled;
      if (actionsView.children[index] !== button) {
        actionsView.insertBefore(button, actionsView.children[index] || null);
      }
      seen.add(action.id);
    });
    for (const [id, button] of buttons) {
      if (!seen.has(id)) {
        button.remove();
        buttons.delete(id);
      }
    }
  }

  function press(id) {
    if (socket && socket.readyState === WebSocket.OPEN) socket.send(id);
  }

  function disableAll() {
    for (const button of buttons.values()) button.disabled = true;
  }

  function heard() {
    clearTimeout(silenceTimer);
    silenceTimer = setTimeout(() => {
      if (socket) socket.close();
    }, silenceLimitMs);
  }

  function connect() {
    clearTimeout(retryTimer);
    if (socket) return;
    const current = new WebSocket(socketUrl);
    socket = current;
    current.onopen = () => {
      retryMs = 250;
      showStatus("接続済み", true);
      heard();
    };
    current.onmessage = (event) => {
      heard();
      let message;
      try {
        message = JSON.parse(event.data);
      } catch (error) {
        return;
      }
      if (message.type === "state") {
        full = false;
        noticeView.hidden = true;
        render(message);
      } else if (message.type === "full") {
        full = true;
        noticeView.textContent = "接続できるスマホは2台までです";
        noticeView.hidden = false;
      }
    };
    current.onclose = () => {
      if (socket !== current) return;
      socket = null;
      clearTimeout(silenceTimer);
      disableAll();
      showStatus(full ? "満員" : "再接続中…", false);
      // A full app is asked again now and then; a dropped network soon, then less often.
      retryTimer = setTimeout(connect, full ? 5000 : retryMs);
      retryMs = Math.min(retryMs * 2, 3000);
    };
  }

  window.addEventListener("online", connect);
  document.addEventListener("visibilitychange", () => {
    if (!document.hidden) connect();
  });
  connect();
})();
