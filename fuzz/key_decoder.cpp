// links: tavril_runtime
// Terminal input decoding: any byte stream, cut into reads at arbitrary
// points and with arbitrary gaps in time, must stay inside the decoder's
// bounds and produce only well-formed events.
#include <cstdint>
#include <cstdlib>

#include "runtime/platform/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace System::Platform;
  KeyDecoder d;
  std::uint32_t now = 0;
  std::size_t i = 0;
  while (i < size) {
    // The first byte of each chunk gives its length and the time that
    // passes before it arrives.
    const std::uint8_t control = data[i++];
    const std::size_t n = control & 0x0F;
    now += (control >> 4) * 7u;
    d.Expire(now);
    const std::size_t take = n < size - i ? n : size - i;
    d.Feed(data + i, take, now);
    i += take;
    if (d.Waiting() >= KeyDecoder::kMaxSequence) std::abort();
    InputEvent e;
    while (d.Next(&e)) {
      if (e.kind == InputEvent::Kind::Mouse && (e.mouse.buttons & ~7u)) std::abort();
      if (e.kind == InputEvent::Kind::Key && e.key.character == 0 && e.key.scanCode == 0) std::abort();
    }
  }
  d.Expire(now + KeyDecoder::kEscapeTimeoutMs);
  if (d.Waiting() != 0) std::abort();
  return 0;
}
