// The reference Socket.IO server (npm "socket.io") for the client's tests. Prints "PORT <n>" once
// listening and exits when its standard input closes.
const http = require("http");
const { Server } = require("socket.io");

const server = http.createServer();
const io = new Server(server, {
  transports: ["websocket"],
  pingInterval: Number(process.env.PING_INTERVAL || 200),
  pingTimeout: Number(process.env.PING_TIMEOUT || 1000),
});

io.use((socket, next) => {
  if (socket.handshake.auth && socket.handshake.auth.refuse) return next(new Error("refused by test"));
  next();
});

io.of("/side").on("connection", (socket) => socket.emit("zv", { type: "side" }));

io.on("connection", (socket) => {
  let pongs = 0;
  socket.conn.on("packet", (packet) => {
    if (packet.type === "pong") socket.emit("zv", { type: "pong", count: ++pongs });
  });
  socket.emit("zv", { type: "hello", query: socket.handshake.query, auth: socket.handshake.auth });
  socket.on("echo", (...args) => {
    const ack = typeof args[args.length - 1] === "function" ? args.pop() : null;
    if (ack) ack({ echo: args });
    else socket.emit("echoed", ...args);
  });
  socket.on("ask", () => socket.emit("question", "ready?", (answer) => socket.emit("answered", answer === undefined ? null : answer)));
  socket.on("kick", () => socket.disconnect(true));
  socket.on("drop", () => socket.conn.close());
  socket.on("big", (bytes) => socket.emit("zv", { type: "big", text: "x".repeat(bytes) }));
});

server.listen(0, "127.0.0.1", () => console.log("PORT " + server.address().port));
process.stdin.on("end", () => process.exit(0));
process.stdin.resume();
