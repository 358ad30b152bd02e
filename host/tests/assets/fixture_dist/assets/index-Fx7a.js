import "./chunk-Ab3.js";
document.getElementById("app").textContent = "Ahoj";
