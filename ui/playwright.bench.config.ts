import { defineConfig } from '@playwright/test';
import base from './playwright.config';

// The page's benchmarks (bench/*.bench.ts): the same browser and server as the end-to-end
// tests, figures printed, nothing about time asserted. Run by scripts/bench.sh.
export default defineConfig({
  ...base,
  testDir: './bench',
  testMatch: '*.bench.ts',
  outputDir: './test-results/bench',
});
