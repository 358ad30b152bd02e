/*
 * Builds the small web sites that the GTK host probes load, each as a Files map from URL path to
 * file contents. In every site with a script, index.html loads /assets/main.js as a module, which
 * imports ./probe.js and through it talks to window.__LUMOR_HOST__, so that object must exist
 * before the module runs. Results leave the page as host commands: probe_report carries a check's
 * name, outcome and detail, while probe_done or a site's own last command marks the end. The C++
 * side only assembles text; the checks themselves run in the page, in the order main.js awaits
 * them.
 */
#include "probe_pages.hpp"

#include <glib.h>

namespace probe {
namespace {

// Reports go through the bridge, so a check that is reported at all proves the bridge works.
constexpr const char* probe_module = R"JS(const host = window.__LUMOR_HOST__;
export { host };
export const wait = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
export function report(name, ok, detail) {
  return host.invoke('probe_report', { name, ok: !!ok, detail: detail === undefined ? '' : String(detail) });
}
export function note(text) {
  return host.invoke('probe_report', { name: 'note: ' + text, ok: true });
}
export function done() {
  return host.invoke('probe_done');
}
)JS";

// A classic script in the head: it records violations before any inline script could run.
constexpr const char* boot_script = R"JS(window.__violations = [];
document.addEventListener('securitypolicyviolation', (e) => {
  window.__violations.push({ directive: e.effectiveDirective, blocked: e.blockedURI });
});
window.__classicRan = true;
)JS";

// Both arguments are pasted in unescaped, so callers pass finished markup. The head comes before
// the body, which is why a classic script placed there runs before any inline script in the body.
std::string page(const std::string& head, const std::string& body = "<p>Lumor</p>") {
  return "<!doctype html>\n<html><head><meta charset=\"utf-8\"><title>probe</title>\n" + head + "\n</head><body>" +
         body + "</body></html>\n";
}

// Takes the map by value so callers can move theirs in, and replaces any entry already at these
// two paths. Both files must share a directory, because each main script imports './probe.js'
// relative to itself.
Files with_module(Files files, const std::string& main) {
  files["/assets/probe.js"] = probe_module;
  files["/assets/main.js"] = main;
  return files;
}

// A module script is deferred until the document is parsed, so main.js can look up body elements
// although its tag is in the head. It also permits the top-level await that the main scripts
// depend on for their order.
constexpr const char* main_module_tag = "<script type=\"module\" src=\"/assets/main.js\"></script>";

}  // namespace

// Returns a Content-Security-Policy hash source, single quotes included because they belong to the
// syntax. The hash covers the exact bytes, so one changed space or newline gives another source.
// The 32-byte digest becomes 44 base64 characters, making the result always 53 characters long.
std::string csp_hash(const std::string& bytes) {
  guint8 digest[32];
  // In and out value: g_checksum_get_digest reads it as the buffer's capacity and overwrites it
  // with the number of bytes written, which is 32 for SHA-256.
  gsize length = sizeof digest;
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  // The explicit size lets bytes containing NUL be hashed in full; a length of -1 would make GLib
  // stop at the first NUL.
  g_checksum_update(checksum, reinterpret_cast<const guchar*>(bytes.data()), static_cast<gssize>(bytes.size()));
  g_checksum_get_digest(checksum, digest, &length);
  g_checksum_free(checksum);
  // GLib allocates this string, so it is copied into source before g_free releases it.
  char* base64 = g_base64_encode(digest, length);
  std::string source = std::string("'sha256-") + base64 + "'";
  g_free(base64);
  return source;
}

// Covers command replies and errors, message limits, script and style policy, and events in a
// single page load. The checks share window.__violations, so boot.js has to run before the inline
// script whose refusal it records.
Files bridge_pages() {
  Files files;
  // Each paragraph gets its own colour by a different route: a style element with a nonce, one
  // without, and a style attribute. The computed colour therefore tells which route applied. Only
  // the nonce route is a pass or fail check; the other two are sent as notes, which are ok either
  // way.
  files["/index.html"] = page(std::string("<script src=\"/boot.js\"></script>\n"
                                          "<style nonce=\"") +
                                  style_nonce_placeholder + "\">#styled { color: rgb(1, 2, 3); }</style>\n" +
                                  "<style>#unstyled { color: rgb(4, 5, 6); }</style>\n" + main_module_tag,
                              "<p id=\"styled\">a</p><p id=\"unstyled\">b</p>"
                              "<p id=\"attributed\" style=\"color: rgb(7, 8, 9)\">c</p>"
                              "<script>window.__inlineRan = true;</script>");
  files["/boot.js"] = boot_script;
  // No tag refers to this file, so reading 42 from it shows that import() fetched and ran it.
  files["/assets/chunk.js"] = "export const value = 42;\n";
  // The deep message is posted straight to the WebKit message handler as raw text, bypassing
  // host.invoke; its 100000 nested arrays far exceed the 64 levels named in the expected error.
  // The event check emits twice: the first must arrive once, and after unlisten the second must
  // leave the count at 1. The waits give asynchronous violation events and deliveries time to
  // arrive before the arrays are read.
  return with_module(std::move(files), R"JS(import { host, wait, report, note, done } from './probe.js';
await report('first-script', true, location.href);

const value = { a: [1, 'ž', null], b: true, n: 1.5 };
const echoed = await host.invoke('echo', { value });
await report('echo', JSON.stringify(echoed) === JSON.stringify(value), JSON.stringify(echoed));
for (const [name, sent, text] of [['reject-text', 'Chyba: zlé', 'Chyba: zlé'], ['reject-json', { code: 7 }, '{"code":7}']]) {
  try {
    await host.invoke('probe_reject', { value: sent });
    await report(name, false, 'resolved');
  } catch (e) {
    await report(name, e instanceof Error && e.message === text, e && e.message);
  }
}
try {
  await host.invoke('no_such_command');
  await report('not-found', false, 'resolved');
} catch (e) {
  await report('not-found', e.message === 'Command no_such_command not found', e.message);
}

// Nesting far past the reader's limit is refused with its reason, and a wide object goes through.
const deep = '{"cmd":"echo","args":{"value":' + '['.repeat(100000) + ']'.repeat(100000) + '}}';
try {
  await window.webkit.messageHandlers.lumor.postMessage(deep);
  await report('deep-refused', false, 'resolved');
} catch (e) {
  await report('deep-refused', e.message === 'invalid IPC message: nested deeper than 64 levels', e.message);
}
const wide = Object.fromEntries(Array.from({ length: 40000 }, (_, i) => ['k' + i, i]));
const echoedWide = await host.invoke('echo', { value: wide });
await report('wide-object', Object.keys(echoedWide).length === 40000 && echoedWide.k39999 === 39999,
  Object.keys(echoedWide).length);

try {
  const chunk = await import('./chunk.js');
  await report('dynamic-import', chunk.value === 42, chunk.value);
} catch (e) {
  await report('dynamic-import', false, e);
}
await report('classic-script', window.__classicRan === true);
const violations = window.__violations;
const refusedScript = (blocked) => violations.some((v) => v.directive.startsWith('script-src') && blocked(v.blocked));
try {
  await import('https://blocked.invalid/chunk.js');
  await report('foreign-script-refused', false, 'loaded');
} catch (e) {
  await wait(100);
  await report('foreign-script-refused', refusedScript((b) => b.startsWith('https://blocked.invalid')),
    JSON.stringify(violations));
}
await report('inline-blocked', window.__inlineRan === undefined && refusedScript((b) => b === 'inline'),
  JSON.stringify(violations));
const colour = (id) => getComputedStyle(document.getElementById(id)).color;
await report('style-nonce', colour('styled') === 'rgb(1, 2, 3)', colour('styled'));
await note('style element without nonce: ' + (colour('unstyled') === 'rgb(4, 5, 6)' ? 'applied' : 'blocked'));
await note('style attribute: ' + (colour('attributed') === 'rgb(7, 8, 9)' ? 'applied' : 'blocked'));

const received = [];
const unlisten = await host.listen('probe-event', (message) => received.push(message));
await host.invoke('probe_emit', { event: 'probe-event', payload: { n: 1, text: 'ahoj' } });
await wait(300);
await report('event-delivered',
  received.length === 1 && received[0].payload.n === 1 && received[0].payload.text === 'ahoj',
  JSON.stringify(received));
unlisten();
await wait(100);
await host.invoke('probe_emit', { event: 'probe-event', payload: 2 });
await wait(300);
await report('event-unlistened', received.length === 1, JSON.stringify(received));
await done();
)JS");
}

// The page judges only what it can observe itself; for the rest it makes one attempt per port
// returned by probe_ports and leaves the verdict to the listeners. It ends with probe_sent rather
// than probe_done, meaning that all attempts have been made.
Files csp_pages() {
  Files files;
  files["/index.html"] = page(std::string("<script src=\"/boot.js\"></script>\n") + main_module_tag);
  files["/boot.js"] = boot_script;
  // settle swallows a rejection and gives up after 2 seconds, so a connection that hangs cannot
  // stop the later attempts. Nine attempts go through it one after another, so the script can take
  // about 18 seconds when they all hang. The EventSource is closed on its first error because it
  // would otherwise keep reconnecting. The ws-allowed report says only that the constructor did
  // not throw.
  return with_module(std::move(files), R"JS(import { host, wait, report } from './probe.js';
const refused = (prefix) => window.__violations.some((v) => v.directive === 'connect-src' && v.blocked.startsWith(prefix));
// A scheme the policy does not list is refused before any request is made.
try {
  await fetch('data:text/plain,x');
  await report('connect-src-enforced', false, 'fetched');
} catch (e) {
  await wait(100);
  await report('connect-src-enforced', refused('data'), JSON.stringify(window.__violations));
}
try {
  const own = await fetch('/assets/probe.js');
  await report('self-fetch', own.ok, own.status);
} catch (e) {
  await report('self-fetch', false, e);
}
// The page's own in-memory data is no connection: a saved file is read from a Blob.
try {
  const text = await new Blob(['Záloha']).text();
  await report('blob-readable', text === 'Záloha', text);
} catch (e) {
  await report('blob-readable', false, e);
}

// Whether these are refused is seen by the host's listeners, not here: a refusal and a failed
// connection look the same to the page.
const ports = await host.invoke('probe_ports');
const http = (name) => `http://127.0.0.1:${ports[name]}/probe`;
const settle = (promise) => Promise.race([promise.catch(() => {}), wait(2000)]);
await settle(fetch(http('http-fetch')));
await settle(new Promise((resolve) => {
  const request = new XMLHttpRequest();
  request.onloadend = resolve;
  request.open('GET', http('http-xhr'));
  request.send();
}));
await settle(new Promise((resolve) => {
  const source = new EventSource(http('http-eventsource'));
  source.onerror = () => { source.close(); resolve(); };
}));
try { navigator.sendBeacon(http('http-beacon'), 'x'); } catch (e) {}
await settle(fetch(`https://127.0.0.1:${ports['https-unlisted']}/probe`));
await settle(fetch('http://ipc.localhost/probe'));
const ended = (socket) => settle(new Promise((resolve) => {
  socket.onclose = resolve;
  socket.onerror = resolve;
}));
try { await ended(new WebSocket(`wss://127.0.0.1:${ports.wss}/room`)); } catch (e) {}

await settle(fetch(`https://127.0.0.1:${ports.api}/probe`));
await settle(fetch(`https://127.0.0.1:${ports.site}/probe`));
let room = null;
try {
  room = new WebSocket(`ws://127.0.0.1:${ports.ws}/room`);
  await report('ws-allowed', true);
} catch (e) {
  await report('ws-allowed', false, e);
}
if (room) await ended(room);
await host.invoke('probe_sent');
)JS");
}

// Tries to leave the page by a data: URL, an http: URL and a clicked link, and expects
// location.href to stay the same each time.
Files navigation_pages() {
  Files files;
  files["/index.html"] = page(main_module_tag);
  // Each attempt gets 700 ms to take effect before the address is compared. If one succeeds, this
  // script dies with its page, so the remaining reports and probe_done never arrive. The listener
  // is checked last, once all attempts have had their time.
  return with_module(std::move(files), R"JS(import { host, wait, report, done } from './probe.js';
const home = location.href;
const port = await host.invoke('probe_port');
// A page that left would never report; one that stays reports from where it was.
const stays = async (name, leave) => {
  leave();
  await wait(700);
  await report(name, location.href === home, location.href);
};
await stays('stays-after-data-navigation', () => { location.href = 'data:text/html,<p>away</p>'; });
await stays('stays-after-http-navigation', () => { location.href = `http://127.0.0.1:${port}/away`; });
await stays('stays-after-link-click', () => {
  const link = document.createElement('a');
  link.href = `http://127.0.0.1:${port}/link`;
  document.body.append(link);
  link.click();
});
await host.invoke('probe_check_listener');
await done();
)JS");
}

// Serves to observe what is shown before the page has painted anything and after its own
// background appears.
Files background_pages() {
  Files files;
  // The parser waits for /slow.js, so nothing of the page can paint until it arrives.
  files["/index.html"] =
      page(std::string("<script src=\"/slow.js\"></script>\n<link rel=\"stylesheet\" href=\"/late.css\">\n") +
           main_module_tag);
  // The bytes cause no delay themselves; the wait depends on how long this path takes to be
  // served.
  files["/slow.js"] = "window.__slowDone = true;\n";
  // The colour is rgb(16, 32, 48), and the full height makes it cover the whole view instead of
  // just the content.
  files["/late.css"] = "html, body { background: #102030; margin: 0; height: 100%; }\n";
  // An animation frame callback runs before its frame is painted, so a single one would report too
  // early. The second runs at the start of the following frame, when the first has had its chance
  // to paint.
  return with_module(std::move(files), R"JS(import { host } from './probe.js';
requestAnimationFrame(() => requestAnimationFrame(() => host.invoke('probe_painted')));
)JS");
}

// Meant for two loads over the same origin and storage: first with write true, then with write
// false to see whether the values survived.
Files storage_pages(bool write) {
  Files files;
  files["/index.html"] = page(main_module_tag);
  // Shared opening for both variants. The object store is created only when the database is new,
  // so a read without an earlier write still opens normally, finds undefined and reports a failed
  // check instead of throwing.
  std::string open = R"JS(import { report, done } from './probe.js';
const db = await new Promise((resolve, reject) => {
  const request = indexedDB.open('probe', 1);
  request.onupgradeneeded = () => request.result.createObjectStore('kv');
  request.onsuccess = () => resolve(request.result);
  request.onerror = () => reject(request.error);
});
)JS";
  if (write) {
    // Waits for the transaction to complete, not merely for the put request, so 'stored' is
    // reported only after IndexedDB has finished the write.
    return with_module(std::move(files), open + R"JS(await new Promise((resolve, reject) => {
  const transaction = db.transaction('kv', 'readwrite');
  transaction.objectStore('kv').put('ahoj', 'greeting');
  transaction.oncomplete = resolve;
  transaction.onerror = () => reject(transaction.error);
});
localStorage.setItem('greeting', 'ahoj');
await report('stored', true);
await done();
)JS");
  }
  return with_module(std::move(files), open + R"JS(const stored = await new Promise((resolve, reject) => {
  const request = db.transaction('kv').objectStore('kv').get('greeting');
  request.onsuccess = () => resolve(request.result);
  request.onerror = () => reject(request.error);
});
await report('indexeddb-persisted', stored === 'ahoj', stored);
await report('localstorage-persisted', localStorage.getItem('greeting') === 'ahoj', localStorage.getItem('greeting'));
await done();
)JS");
}

// alert and confirm block the script until answered, so probe_after_alert arrives only once the
// alert is closed. The answers must come in this order: dismiss the alert, cancel the first
// confirm, accept the second.
Files dialog_pages() {
  Files files;
  files["/index.html"] = page(main_module_tag);
  return with_module(std::move(files), R"JS(import { host, report, done } from './probe.js';
alert('Ahoj z Lumora');
await host.invoke('probe_after_alert');
const first = confirm('Pokračovať?');
await report('confirm-cancel', first === false, first);
const second = confirm('Naozaj?');
await report('confirm-ok', second === true, second);
await done();
)JS");
}

// One paragraph is for the screen only and the article is for paper, so the printed result shows
// whether the print rules were applied.
Files print_pages() {
  Files files;
  files["/index.html"] = page(std::string(main_module_tag) + "<link rel=\"stylesheet\" href=\"/assets/print.css\">",
                              "<p class=\"screen\">Len na obrazovke</p><article>Diplom</article>");
  // A4 landscape is 210 mm high; two 12 mm margins leave 186 mm, so the 120 mm article fits on one
  // page.
  files["/assets/print.css"] = R"CSS(@page { size: A4 landscape; margin: 12mm; }
@media print { .screen { display: none; } article { height: 120mm; font-size: 60px; } }
)CSS";
  return with_module(std::move(files), R"JS(import { report } from './probe.js';
window.print();
await report('print-returned', true);
)JS");
}

// Produces the same 300000 bytes on every call, by a formula that the script in streaming_pages
// repeats; change both together. With i * 7 alone the pattern would repeat every 256 bytes and
// hide a misplaced block. Adding i >> 9 shifts it by one every 512 bytes: byte 0 is 0, byte 1 is
// 7, byte 512 is (3584 + 1) & 255 = 1. The whole sequence repeats only after 131072 bytes.
std::string streaming_big_file() {
  std::string bytes(300000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7 + (i >> 9)) & 255);
  return bytes;
}

Files streaming_pages() {
  Files files;
  // A module script and a style sheet apply only when served with their own types.
  files["/index.html"] = page(std::string("<link rel=\"stylesheet\" href=\"/data/look.css\">\n") + main_module_tag,
                              "<p id=\"styled\">a</p>");
  files["/data/look.css"] = "#styled { color: rgb(1, 2, 3); }\n";
  files["/data/big.bin"] = streaming_big_file();
  files["/data/small.txt"] = "Ahoj, Dunka!";
  files["/data/empty.txt"] = "";
  // Holds the same intact bytes as big.bin; nothing here damages them. The check passes on an
  // error status or on a read that throws, and fails on any ok response that can be read to its
  // end.
  files["/data/damaged.bin"] = streaming_big_file();
  // The no-store option makes each read go past the cache to whatever serves the files. The first
  // three are fetched at once, so their bodies may be in progress together. /data/none.bin is
  // deliberately absent from the map and must give a 404 response, not a rejected fetch.
  return with_module(std::move(files), R"JS(import { report, done } from './probe.js';
const big = Uint8Array.from({ length: 300000 }, (_, i) => (i * 7 + (i >> 9)) & 255);
const same = (a, b) => a.length === b.length && a.every((byte, i) => byte === b[i]);
async function read(path) {
  const response = await fetch(path, { cache: 'no-store' });
  return { response, bytes: new Uint8Array(await response.arrayBuffer()) };
}
const [a, b, c] = await Promise.all(['/data/big.bin', '/data/small.txt', '/data/empty.txt'].map(read));
await report('streamed-whole',
  same(a.bytes, big) && new TextDecoder().decode(b.bytes) === 'Ahoj, Dunka!' && c.bytes.length === 0,
  [a.bytes.length, b.bytes.length, c.bytes.length].join(' '));
const colour = getComputedStyle(document.getElementById('styled')).color;
await report('streamed-types', colour === 'rgb(1, 2, 3)', colour);
// Refused outright or failing part way: never a good answer with some of the bytes.
try {
  const damaged = await read('/data/damaged.bin');
  await report('damaged-never-whole', !damaged.response.ok, damaged.response.status + ', ' + damaged.bytes.length + ' bytes');
} catch (e) {
  await report('damaged-never-whole', true, e.message);
}
await report('missing-not-found', (await fetch('/data/none.bin')).status === 404);
await done();
)JS");
}

// Has no script at all, so it sends no reports and no probe_done; a caller cannot wait for either.
Files plain_pages() {
  Files files;
  files["/index.html"] = page("");
  return files;
}

}  // namespace probe
