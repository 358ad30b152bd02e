// Puts the file bridge on the page for the browser end-to-end test to call.
import { backupFile } from '../src/lib/platform/backupFile';

declare global {
  interface Window {
    backupFile: typeof backupFile;
  }
}

window.backupFile = backupFile;
document.documentElement.dataset.ready = 'true';
