// Secrets in memory: bytes and text whose storage is overwritten with zeros when it is
// released, so that neither growing nor destroying them leaves a copy on the heap. Keys,
// passwords, recovery phrases and API keys travel in these types through every layer.
#pragma once

#include <string.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// An allocator whose memory is cleansed before it is given back, so that growing or
// destroying a container never leaves a copy of its bytes behind on the heap.
template <class T>
struct WipingAllocator {
  using value_type = T;
  WipingAllocator() noexcept = default;
  template <class U>
  WipingAllocator(const WipingAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return std::allocator<T>{}.allocate(n); }
  void deallocate(T* p, std::size_t n) noexcept {
    explicit_bzero(p, n * sizeof(T));
    std::allocator<T>{}.deallocate(p, n);
  }
  template <class U>
  bool operator==(const WipingAllocator<U>&) const noexcept {
    return true;
  }
};

// Secret bytes (keys, seeds, entropy): cleansed when released.
using SecretBytes = std::vector<unsigned char, WipingAllocator<unsigned char>>;

// Secret text (hex renderings, phrases, key statements). Besides the heap buffer, the
// string's in-object buffer (used for short texts) is cleansed on destruction.
class SecretString {
 public:
  using Storage = std::basic_string<char, std::char_traits<char>, WipingAllocator<char>>;

  SecretString() = default;
  explicit SecretString(std::string_view text) : text_(text) {}
  SecretString(const SecretString& other) : text_(other.text_) {}
  SecretString(SecretString&& other) noexcept : text_(std::move(other.text_)) { other.wipe(); }
  SecretString& operator=(const SecretString& other) {
    if (this != &other) {
      wipe();
      text_ = other.text_;
    }
    return *this;
  }
  SecretString& operator=(SecretString&& other) noexcept {
    if (this != &other) {
      wipe();
      text_ = std::move(other.text_);
      other.wipe();
    }
    return *this;
  }
  ~SecretString() { wipe(); }

  std::string_view view() const { return {text_.data(), text_.size()}; }
  const char* c_str() const { return text_.c_str(); }
  std::size_t size() const { return text_.size(); }
  bool empty() const { return text_.empty(); }
  // Reserve before appending so that the text is never reallocated mid-way.
  void reserve(std::size_t n) { text_.reserve(n); }
  SecretString& append(std::string_view text) {
    text_.append(text);
    return *this;
  }
  SecretString& push_back(char c) {
    text_.push_back(c);
    return *this;
  }
  void wipe() noexcept {
    explicit_bzero(text_.data(), text_.capacity());
    text_.clear();
  }

 private:
  Storage text_;
};

}  // namespace orvane
