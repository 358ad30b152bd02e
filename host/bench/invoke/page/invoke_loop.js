// Times page → host → page round trips of one sync command and prints the figures on the console.
// The bare echo window runs this same file with its own handler.
//
// WebKit rounds performance.now() to whole milliseconds, so one call cannot be timed alone: each
// sample is the time per call over a batch of calls made one after another, a batch lasting some
// twenty milliseconds so that the rounding stays within a few per cent.
const WARM_UP = 1000;
const BATCH = 100;
const SAMPLES = 200;

const host = window.__LUMOR_HOST__;
const handlers = window.webkit.messageHandlers;
// The echo gets the same JSON text as the host's bridge sends, and its answer is parsed the same way.
const call = host
  ? () => host.invoke('fullscreen_get')
  : () => handlers.echo.postMessage(JSON.stringify({ cmd: 'fullscreen_get', args: {} })).then(JSON.parse);

function percentile(sorted, fraction) {
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * fraction))];
}

async function measure() {
  for (let i = 0; i < WARM_UP; i++) await call();
  const samples = new Float64Array(SAMPLES);
  for (let s = 0; s < SAMPLES; s++) {
    const start = performance.now();
    for (let i = 0; i < BATCH; i++) await call();
    samples[s] = (performance.now() - start) / BATCH;
  }
  samples.sort();
  const figures = { calls: BATCH * SAMPLES, median: percentile(samples, 0.5), p99: percentile(samples, 0.99) };
  console.log('LUMOR_INVOKE_BENCH ' + JSON.stringify(figures));
}

measure().finally(() => (host ? host.invoke('update_close_now') : handlers.done.postMessage(0)));
