// The operating system's credential store, seen from the core.
//
// One generic secret per (service, account) pair. The core uses it for the vault key of a
// vault without a master password. Implementations live under platform/<os>/; tests may
// substitute their own to inject faults the real store cannot produce on demand.
//
// Secrets cross this interface in SecretString, whose storage is overwritten with zeros
// when released. Errors are the store's own message texts; a missing item reads as
// kNoEntryText.
#pragma once

#include <openssl/crypto.h>

#include <cstddef>
#include <expected>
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
    OPENSSL_cleanse(p, n * sizeof(T));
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
    OPENSSL_cleanse(text_.data(), text_.capacity());
    text_.clear();
  }

 private:
  Storage text_;
};

// The error text of a read when the store holds no item for the pair.
inline constexpr std::string_view kNoEntryText = "No matching entry found in secure storage";
// Prefixes of the store's error texts: the store could not be reached at all, or it was
// reached and refused or failed the request.
inline constexpr std::string_view kStoreUnreachablePrefix = "Couldn't access platform secure storage: ";
inline constexpr std::string_view kStoreFailurePrefix = "Platform secure storage failure: ";

class CredentialStore {
 public:
  template <class T>
  using Outcome = std::expected<T, std::string>;

  virtual ~CredentialStore() = default;

  // Stores `secret` as the item of (service, account), replacing an earlier one.
  virtual Outcome<void> set_secret(std::string_view service, std::string_view account,
                                   std::string_view secret) = 0;
  // Reads the secret of (service, account); kNoEntryText when there is none.
  virtual Outcome<SecretString> get_secret(std::string_view service, std::string_view account) = 0;
  // Deletes the item of (service, account); kNoEntryText when there was none.
  virtual Outcome<void> delete_secret(std::string_view service, std::string_view account) = 0;
};

}  // namespace orvane
