// One figure of a benchmark: our samples against the baseline's, taken in interleaved pairs.
export interface Spread {
  median: number;
  low: number;
  high: number;
}

/** Median with the 10th and 90th percentiles, the spread printed beside every figure. */
export function spread(samples: readonly number[]): Spread {
  const sorted = [...samples].sort((a, b) => a - b);
  const at = (fraction: number) => sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * fraction))];
  return { median: at(0.5), low: at(0.1), high: at(0.9) };
}

/**
 * Prints one row for scripts/bench.sh's table: figure, ours, baseline, ratio (median of the
 * pairs' ratios, with its spread), target, met. Lower is better for every figure.
 */
export function reportFigure(figure: string, unit: string, ours: number[], baseline: number[], target: number): void {
  const ratios = ours.map((value, i) => value / baseline[i]);
  const a = spread(ours);
  const b = spread(baseline);
  const r = spread(ratios);
  const fmt = (s: Spread) => `${s.median.toFixed(0)} ${unit} (${s.low.toFixed(0)}–${s.high.toFixed(0)})`;
  console.log(
    `BENCH\t${figure}\t${fmt(a)}\t${fmt(b)}\t${r.median.toFixed(2)}× (${r.low.toFixed(2)}–${r.high.toFixed(2)})\t` +
      `≤ ${target}×\t${r.median <= target ? 'met' : 'NOT met'}`,
  );
}
