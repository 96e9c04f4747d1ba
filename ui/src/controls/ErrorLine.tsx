/** The core's error text, verbatim, as one line in the cloud tone under what it is about. */
export function ErrorLine({ text }: { text: string }) {
  return (
    <p class="error-line" role="alert">
      {text}
    </p>
  );
}
