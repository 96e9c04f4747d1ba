import { render } from 'preact';
import './styles/fonts';
import './styles/tokens.css';
import './styles/base.css';
import './controls/controls.css';
import './vault/vault.css';
import './chat/workspace.css';
import { detectTransport, setTransport } from './bridge';
import { App } from './app/App';
import { NoBridge } from './app/NoBridge';
import { installDragRegions } from './app/drag';

const root = document.getElementById('root')!;
const transport = detectTransport(window);
setTransport(transport);
if (transport) {
  installDragRegions(window);
  render(<App />, root);
} else {
  render(<NoBridge />, root);
}
