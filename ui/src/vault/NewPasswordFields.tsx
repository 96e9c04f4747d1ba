import { TextField } from '../controls';
import { setupPasswordProblems } from './passwordRules';

/** A new master password typed twice, with what is wrong with it under the fields. */
export function NewPasswordFields(props: {
  label: string;
  password: string;
  repeat: string;
  onPassword: (value: string) => void;
  onRepeat: (value: string) => void;
  focusOnMount?: boolean;
  onEnter?: () => void;
}) {
  const problems = setupPasswordProblems(props.password, props.repeat);
  return (
    <div class="password-box__fields">
      <TextField
        type="password"
        placeholder={props.label}
        aria-label={props.label}
        focusOnMount={props.focusOnMount}
        value={props.password}
        onValue={props.onPassword}
      />
      <TextField
        type="password"
        placeholder="Parolayı tekrar yazın"
        aria-label="Parolayı tekrar yazın"
        value={props.repeat}
        onValue={props.onRepeat}
        onEnter={props.onEnter}
      />
      {problems.map((p) => (
        <p key={p} class="password-box__problem">
          {p}
        </p>
      ))}
    </div>
  );
}
