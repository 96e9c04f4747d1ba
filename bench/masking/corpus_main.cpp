// masking_corpus [BYTES] [SEED]: writes the benchmark corpus to standard output.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "corpus.h"

int main(int argc, char** argv) {
  const std::size_t bytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : (1u << 20);
  const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
  const std::string corpus = orvane::bench::legal_corpus(bytes, seed);
  std::fwrite(corpus.data(), 1, corpus.size(), stdout);
  return 0;
}
