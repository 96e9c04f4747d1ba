// Runs around every unit test.
import { afterEach } from 'vitest';
import { takeContractViolations } from './fakeBridge';

// A fake core that answered what the real core never could, or a page that sent what the
// core refuses, fails the test even when the page swallowed the failed call.
afterEach(() => {
  const found = takeContractViolations();
  if (found.length > 0) throw new Error(`outside the commands' declaration:\n${found.join('\n')}`);
});
