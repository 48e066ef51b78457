// Escape-sequence decoding for terminal key input. The forms accepted are those
// of xterm and its relatives (CSI and SS3) and of the Linux console, whose F1 to
// F5 send ESC [ [ A to ESC [ [ E.
#include "platform/key_decoder.h"

namespace platform {

namespace {

constexpr int kCursorPrefix = 224;
constexpr int kFunctionPrefix = 0;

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

SequenceMatch Plain(std::size_t length) {
  return SequenceMatch{SequenceKind::NotSequence, length, 0, 0};
}

SequenceMatch More() {
  return SequenceMatch{};
}

bool Printable(unsigned char c) {
  return c >= 0x20 && c <= 0x7e;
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
    {1, kCursorPrefix, kHome},      {2, kCursorPrefix, kInsert},    {3, kCursorPrefix, kDelete},
    {4, kCursorPrefix, kEnd},       {5, kCursorPrefix, kPageUp},    {6, kCursorPrefix, kPageDown},
    {7, kCursorPrefix, kHome},      {8, kCursorPrefix, kEnd},       {11, kFunctionPrefix, kF1},
    {12, kFunctionPrefix, kF1 + 1}, {13, kFunctionPrefix, kF1 + 2}, {14, kFunctionPrefix, kF1 + 3},
    {15, kFunctionPrefix, kF1 + 4}, {17, kFunctionPrefix, kF1 + 5}, {18, kFunctionPrefix, kF1 + 6},
    {19, kFunctionPrefix, kF1 + 7}, {20, kFunctionPrefix, kF1 + 8}, {21, kFunctionPrefix, kF1 + 9},
    {23, kCursorPrefix, kF11},      {24, kCursorPrefix, kF12},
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
  first = kCursorPrefix;
  second = scan;
  return true;
}

SequenceMatch MatchSs3(const unsigned char* b, std::size_t n) {
  if (n < 3) return More();
  unsigned char c = b[2];
  if (int scan = CursorScan(c)) return Found(3, kCursorPrefix, scan);
  if (c >= 'P' && c <= 'S') return Found(3, kFunctionPrefix, kF1 + (c - 'P'));
  return Printable(c) ? Plain(3) : Plain(2);
}

SequenceMatch MatchCsi(const unsigned char* b, std::size_t n) {
  if (n < 3) return More();
  if (b[2] == '[') {
    // The Linux console's F1..F5.
    if (n < 4) return More();
    unsigned char c = b[3];
    if (c >= 'A' && c <= 'E') return Found(4, kFunctionPrefix, kF1 + (c - 'A'));
    return Printable(c) ? Plain(4) : Plain(3);
  }
  bool intermediate = false;
  for (std::size_t i = 2; i < n; ++i) {
    unsigned char c = b[i];
    if (c >= 0x30 && c <= 0x3f) {
      if (intermediate) return Plain(i + 1);
    } else if (c >= 0x20 && c <= 0x2f) {
      intermediate = true;
    } else if (c >= 0x40 && c <= 0x7e) {
      int first = 0, second = 0;
      if (!intermediate && CsiKey(b + 2, i - 2, c, first, second))
        return Found(i + 1, first, second);
      return Plain(i + 1);
    } else {
      // A control byte cannot be part of the sequence: it is a key of its own.
      return Plain(i);
    }
  }
  return n >= kMaxSequenceLength ? Plain(n) : More();
}

void Deliver(KeyDecoder& d, unsigned char byte) {
  int code = (d.EraseByte >= 0 && byte == d.EraseByte) ? 8 : byte;
  d.Ready.push_back(DecodedKey{code, false});
}

}  // namespace

SequenceMatch MatchSequence(const unsigned char* bytes, std::size_t count) {
  if (count < 2) return More();
  if (bytes[1] == 'O') return MatchSs3(bytes, count);
  if (bytes[1] == '[') return MatchCsi(bytes, count);
  return Plain(1);
}

void FeedByte(KeyDecoder& d, unsigned char byte) {
  if (!d.DecodeSequences) {
    d.Ready.push_back(DecodedKey{byte, false});
    return;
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
      d.Ready.push_back(DecodedKey{m.First, true});
      d.Ready.push_back(DecodedKey{m.Second, true});
      d.Pending.clear();
      return;
    case SequenceKind::NotSequence: {
      std::string rest = d.Pending.substr(m.Length);
      for (std::size_t i = 0; i < m.Length; ++i)
        Deliver(d, static_cast<unsigned char>(d.Pending[i]));
      d.Pending.clear();
      // What follows may start a sequence of its own (ESC ESC [ A).
      for (char c : rest) FeedByte(d, static_cast<unsigned char>(c));
      return;
    }
  }
}

void FeedTimeout(KeyDecoder& d) {
  for (char c : d.Pending) Deliver(d, static_cast<unsigned char>(c));
  d.Pending.clear();
}

bool NeedsMoreBytes(const KeyDecoder& d) {
  return !d.Pending.empty();
}

bool TakeKey(KeyDecoder& d, DecodedKey& key) {
  if (d.Ready.empty()) return false;
  key = d.Ready.front();
  d.Ready.pop_front();
  return true;
}

}  // namespace platform
