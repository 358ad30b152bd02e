// Fetches every file of the built app from the page's own scheme, one after another and all at
// once, and prints the figures on the console. The bare window runs this same file.
//
// WebKit rounds performance.now() to whole milliseconds, so each sample times several passes
// over the whole tree.
const WARM_UP = 3;
const PASSES = 10;
const SAMPLES = 30;

const host = window.__LUMOR_HOST__;

async function fetchOne(path) {
  const response = await fetch(path, { cache: 'no-store' });
  if (!response.ok) throw new Error(`${path}: ${response.status}`);
  await response.arrayBuffer();
}

async function oneAfterAnother(files) {
  for (const path of files) await fetchOne(path);
}

async function allAtOnce(files) {
  await Promise.all(files.map(fetchOne));
}

async function sample(pass, files) {
  const start = performance.now();
  for (let i = 0; i < PASSES; i++) await pass(files);
  return (performance.now() - start) / PASSES;
}

const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function measure() {
  const files = await (await fetch('/files.json', { cache: 'no-store' })).json();
  for (let i = 0; i < WARM_UP; i++) {
    await oneAfterAnother(files);
    await allAtOnce(files);
  }
  const sequential = [];
  const together = [];
  for (let s = 0; s < SAMPLES; s++) {
    sequential.push(await sample(oneAfterAnother, files));
    together.push(await sample(allAtOnce, files));
  }
  const figures = { files: files.length, sequential: median(sequential), together: median(together) };
  console.log('LUMOR_SERVING_BENCH ' + JSON.stringify(figures));
}

measure()
  .catch((failure) => console.log('LUMOR_SERVING_FAILED ' + failure))
  .finally(() => (host ? host.invoke('update_close_now') : window.webkit.messageHandlers.done.postMessage(0)));
