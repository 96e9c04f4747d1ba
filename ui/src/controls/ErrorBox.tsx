/** The core's error text, verbatim, in the cloud tone. */
export function ErrorBox({ text }: { text: string }) {
  return (
    <div class="error-box" role="alert">
      {text}
    </div>
  );
}
