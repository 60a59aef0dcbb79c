// Texts inside a COB file are Latin-1: one byte, one character.
// (TextDecoder's "latin1" is windows-1252, which would turn 0x80..0x9F into
// other characters.)
export function latin1(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 8192) {
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
  }
  return text;
}
