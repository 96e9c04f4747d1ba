/// <reference types="vitest/config" />
import { defineConfig } from 'vite';

// The page is served from the program's own files (`orvane://app/` in the window, the loopback
// bridge in a browser) under absolute `/assets/` paths; nothing is fetched at run time.
export default defineConfig({
  base: '/',
  oxc: {
    jsx: { runtime: 'automatic', importSource: 'preact' },
  },
  resolve: {
    alias: {
      react: 'preact/compat',
      'react-dom': 'preact/compat',
    },
  },
  build: {
    outDir: 'dist',
    assetsDir: 'assets',
    emptyOutDir: true,
    // Fonts stay separate files (WOFF2 with WOFF fallback), never inlined.
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
  },
  test: {
    environment: 'happy-dom',
    include: ['tests/**/*.test.{ts,tsx}'],
    setupFiles: ['tests/setup.ts'],
    watch: false,
  },
});
