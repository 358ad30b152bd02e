import { defineConfig } from 'vitest/config';

// The web benchmarks: each file measures in its own loop and prints its figures; run only by
// scripts/bench.sh, never as part of the tests.
export default defineConfig({
  test: {
    environment: 'node',
    include: ['bench/**/*.bench.ts'],
    testTimeout: 600_000,
  },
});
