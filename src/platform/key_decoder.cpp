// Escape-sequence decoding for terminal key input. The forms accepted are those
// of xterm and its relatives (CSI and SS3) and of the Linux console, whose F1 to
// F5 send ESC [ [ A to ESC [ [ E.
#include "platform/key_decoder.h"

namespace platform {

namespace {

enum Scan {
  kHome = 71,
  kUp = 72,
  kPageUp = 73,
  kLeft = 75,
  kRight = 77,
  kEnd = 79,
  kDown = 80,
  kPageDown = 81,
  kInsert = 82,
  kDelete = 83,
  kF1 = 59,  // F1..F10 are 59..68
  kF11 = 133,
  kF12 = 134,
};

SequenceMatch Found(std::size_t length, int first, int second) {
  return SequenceMatch{SequenceKind::Key, length, first, second};
}

SequenceMatch Unknown(std::size_t length) {
  return Found(length, kFunctionLead, kUnknownKeyScan);
}

SequenceMatch Character(std::size_t length, int character) {
  return SequenceMatch{SequenceKind::Character, length, character, 0};
}

SequenceMatch Plain(std::size_t length) {
  return SequenceMatch{SequenceKind::NotSequence, length, 0, 0};
}

SequenceMatch More() {
  return SequenceMatch{};
}

bool Printable(unsigned char c) {
  return c >= 0x20 && c <= 0x7e;
}

// The bytes of a control sequence: parameters and intermediates, then one final byte.
bool InsideSequence(unsigned char c) {
  return c >= 0x20 && c <= 0x3f;
}

bool FinalByte(unsigned char c) {
  return c >= 0x40 && c <= 0x7e;
}

struct FinalKey {
  unsigned char Final;
  int Scan;
};

// The cursor-block keys by the final byte of their CSI or SS3 sequence.
constexpr FinalKey kCursorKeys[] = {
    {'A', kUp}, {'B', kDown}, {'C', kRight}, {'D', kLeft}, {'H', kHome}, {'F', kEnd},
};

struct NumberKey {
  int Number;
  int First;
  int Second;
};

// ESC [ <number> ~ : the editing block (rxvt sends 7 and 8 for Home and End)
// and the function keys, with the gaps of the VT220 numbering.
constexpr NumberKey kTildeKeys[] = {
    {1, kCursorLead, kHome},      {2, kCursorLead, kInsert},    {3, kCursorLead, kDelete},
    {4, kCursorLead, kEnd},       {5, kCursorLead, kPageUp},    {6, kCursorLead, kPageDown},
    {7, kCursorLead, kHome},      {8, kCursorLead, kEnd},       {11, kFunctionLead, kF1},
    {12, kFunctionLead, kF1 + 1}, {13, kFunctionLead, kF1 + 2}, {14, kFunctionLead, kF1 + 3},
    {15, kFunctionLead, kF1 + 4}, {17, kFunctionLead, kF1 + 5}, {18, kFunctionLead, kF1 + 6},
    {19, kFunctionLead, kF1 + 7}, {20, kFunctionLead, kF1 + 8}, {21, kFunctionLead, kF1 + 9},
    {23, kCursorLead, kF11},      {24, kCursorLead, kF12},
};

// The cursor-block key of a final byte; 0 when it is none.
int CursorScan(unsigned char final) {
  for (const FinalKey& k : kCursorKeys) {
    if (k.Final == final) return k.Scan;
  }
  return 0;
}

bool TildeKey(int number, int& first, int& second) {
  for (const NumberKey& k : kTildeKeys) {
    if (k.Number == number) {
      first = k.First;
      second = k.Second;
      return true;
    }
  }
  return false;
}

// A complete CSI sequence: parameter bytes [params, params + count) and the
// final byte. Up to two decimal parameters are understood; a second one is a
// modifier (Shift, Ctrl, Alt), which these keys ignore.
bool CsiKey(const unsigned char* params, std::size_t count, unsigned char final, int& first,
            int& second) {
  int values[2] = {-1, -1};
  int index = 0;
  for (std::size_t i = 0; i < count; ++i) {
    unsigned char c = params[i];
    if (c == ';') {
      if (++index > 1) return false;
    } else if (c >= '0' && c <= '9') {
      int v = values[index] < 0 ? 0 : values[index];
      if (v > 1000) return false;
      values[index] = v * 10 + (c - '0');
    } else {
      return false;
    }
  }
  if (final == '~') return values[0] >= 0 && TildeKey(values[0], first, second);
  int scan = CursorScan(final);
  if (scan == 0) return false;
  // ESC [ A, or ESC [ 1 ; <modifier> A.
  if (values[0] >= 0 && values[0] != 1) return false;
  if (index == 1 && values[0] < 0) return false;
  first = kCursorLead;
  second = scan;
  return true;
}

// The keypad in application mode: ESC O and a final byte for each key that
// has a character.
constexpr FinalKey kKeypadKeys[] = {
    {'M', 13},  {'j', '*'}, {'k', '+'}, {'l', ','}, {'m', '-'}, {'n', '.'},
    {'o', '/'}, {'p', '0'}, {'q', '1'}, {'r', '2'}, {'s', '3'}, {'t', '4'},
    {'u', '5'}, {'v', '6'}, {'w', '7'}, {'x', '8'}, {'y', '9'}, {'X', '='},
};

int KeypadCharacter(unsigned char final) {
  for (const FinalKey& k : kKeypadKeys) {
    if (k.Final == final) return k.Scan;
  }
  return 0;
}

// Looks for the final byte of a sequence among the parameter and intermediate
// bytes from index `from` on. True with `final` set when it is there; otherwise
// `result` says what the bytes are: more are needed, a byte that cannot be part
// of a sequence ended it early (what came before it was one key the terminal
// sent, the byte itself is a key of its own), or the sequence is overlong.
bool FindFinal(const unsigned char* b, std::size_t n, std::size_t from, std::size_t& final,
               SequenceMatch& result) {
  for (std::size_t i = from; i < n; ++i) {
    if (FinalByte(b[i])) {
      final = i;
      return true;
    }
    if (!InsideSequence(b[i])) {
      result = Unknown(i);
      return false;
    }
  }
  if (n >= kMaxSequenceLength) {
    result = Unknown(n);
    result.Overlong = true;
  } else {
    result = More();
  }
  return false;
}

SequenceMatch MatchSs3(const unsigned char* b, std::size_t n) {
  if (n < 3) return More();
  unsigned char c = b[2];
  if (FinalByte(c)) {
    if (int scan = CursorScan(c)) return Found(3, kCursorLead, scan);
    if (c >= 'P' && c <= 'S') return Found(3, kFunctionLead, kF1 + (c - 'P'));
    if (int character = KeypadCharacter(c)) return Character(3, character);
    return Unknown(3);
  }
  // ESC O with a modifier parameter (ESC O 2 P): no key the program knows.
  if (c >= 0x30 && c <= 0x3f) {
    std::size_t final = 0;
    SequenceMatch result;
    return FindFinal(b, n, 2, final, result) ? Unknown(final + 1) : result;
  }
  // Alt-O; what follows is a key of its own.
  return Unknown(2);
}

SequenceMatch MatchCsi(const unsigned char* b, std::size_t n) {
  if (n < 3) return More();
  if (b[2] == '[') {
    // The Linux console's F1..F5.
    if (n < 4) return More();
    unsigned char c = b[3];
    if (c >= 'A' && c <= 'E') return Found(4, kFunctionLead, kF1 + (c - 'A'));
    return Printable(c) ? Unknown(4) : Unknown(3);
  }
  std::size_t final = 0;
  SequenceMatch result;
  if (!FindFinal(b, n, 2, final, result)) return result;
  // Intermediate bytes (0x20..0x2f) belong to no key the program knows.
  for (std::size_t i = 2; i < final; ++i) {
    if (b[i] <= 0x2f) return Unknown(final + 1);
  }
  int first = 0, second = 0;
  if (CsiKey(b + 2, final - 2, b[final], first, second)) return Found(final + 1, first, second);
  return Unknown(final + 1);
}

void Push(KeyDecoder& d, const SequenceMatch& m) {
  d.Ready.push_back(DecodedKey{m.First, true, true});
  d.Ready.push_back(DecodedKey{m.Second, true, false});
}

// One byte that is not part of a sequence.
void Deliver(KeyDecoder& d, unsigned char byte) {
  int code = byte;
  if (d.EraseByte >= 0 && byte == d.EraseByte) {
    code = 8;
  } else if (d.KillByte >= 0 && byte == d.KillByte) {
    code = 21;
  } else if (d.WordEraseByte >= 0 && byte == d.WordEraseByte) {
    code = 23;
  } else if (byte == 0) {
    // On a terminal a NUL byte is Ctrl-@, not the start of a two-code key: only
    // sequences give those here.
    Push(d, Found(1, kFunctionLead, kCtrlAtScan));
    return;
  }
  d.Ready.push_back(DecodedKey{code, false, false});
}

}  // namespace

SequenceMatch MatchSequence(const unsigned char* bytes, std::size_t count) {
  if (count < 2) return More();
  if (bytes[1] == 'O') return MatchSs3(bytes, count);
  if (bytes[1] == '[') return MatchCsi(bytes, count);
  // Alt with a character key sends Escape and the character.
  if (Printable(bytes[1])) return Unknown(2);
  return Plain(1);
}

void FeedByte(KeyDecoder& d, unsigned char byte) {
  if (!d.DecodeSequences) {
    d.Ready.push_back(DecodedKey{byte, false, false});
    return;
  }
  if (d.SkippingSequence) {
    if (InsideSequence(byte)) return;
    d.SkippingSequence = false;
    if (FinalByte(byte)) return;
  }
  if (d.Pending.empty() && byte != kEscape) {
    Deliver(d, byte);
    return;
  }
  d.Pending.push_back(static_cast<char>(byte));
  const auto* bytes = reinterpret_cast<const unsigned char*>(d.Pending.data());
  SequenceMatch m = MatchSequence(bytes, d.Pending.size());
  switch (m.Kind) {
    case SequenceKind::NeedMore:
      return;
    case SequenceKind::Key:
      Push(d, m);
      break;
    case SequenceKind::Character:
      d.Ready.push_back(DecodedKey{m.First, false, false});
      break;
    case SequenceKind::NotSequence:
      for (std::size_t i = 0; i < m.Length; ++i)
        Deliver(d, static_cast<unsigned char>(d.Pending[i]));
      break;
  }
  d.SkippingSequence = m.Overlong;
  std::string rest = d.Pending.substr(m.Length);
  d.Pending.clear();
  // What follows may start a sequence of its own (ESC ESC [ A).
  for (char c : rest) FeedByte(d, static_cast<unsigned char>(c));
}

void FeedTimeout(KeyDecoder& d) {
  d.SkippingSequence = false;
  if (d.Pending.empty()) return;
  // A lone Escape is the Escape key; the start of a sequence that was never
  // finished is a key the terminal sent, not characters.
  if (d.Pending.size() == 1) {
    Deliver(d, static_cast<unsigned char>(d.Pending[0]));
  } else {
    Push(d, Unknown(d.Pending.size()));
  }
  d.Pending.clear();
}

bool NeedsMoreBytes(const KeyDecoder& d) {
  return !d.Pending.empty() || d.SkippingSequence;
}

bool TakeKey(KeyDecoder& d, DecodedKey& key) {
  if (d.Ready.empty()) return false;
  key = d.Ready.front();
  d.Ready.pop_front();
  return true;
}

}  // namespace platform
