/*
 * Builds synthetic petitions and person-name lists from a seed. legal_corpus creates one Rng and
 * passes it by reference through petition and its helpers, so the text depends on the order of the
 * draws: adding, removing or moving one changes what follows. petition takes its words from the
 * constant tables and its identifiers from generators that compute check digits. name_dictionary
 * pairs the same first and last names with an Rng of its own, so its entries overlap with the
 * people in the corpus.
 */
#include "corpus.h"

#include <array>
#include <string_view>

#include "masking/turkish.h"

namespace orvane::bench {

namespace {

// splitmix64: small, fast and the same everywhere (the standard distributions are not).
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  // Unsigned overflow wraps, which the generator relies on. The step is odd, so the state runs
  // through all 2^64 values before it repeats; the shifts and multiplications mix high bits into
  // the low ones.
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Gives 0 to n - 1. n must not be 0, as the remainder would divide by zero.
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
  // Compares a draw from 0 to 99: with 15, the draws 0 to 14 are true.
  bool chance(std::size_t percent) { return below(100) < percent; }
  template <class C>
  const auto& pick(const C& from) {
    return from[below(std::size(from))];
  }
  std::string digits(std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out.push_back(static_cast<char>('0' + below(10)));
    return out;
  }

 private:
  std::uint64_t state_;
};

// The entries are single words: petition cuts a lawyer's name at the first space to get the given
// name. The declared size must match the list, since missing entries would become empty views that
// pick() can return.
constexpr std::array<std::string_view, 100> kFirst = {
    "Ahmet", "Mehmet", "Mustafa", "Ali", "Hüseyin", "Hasan", "İbrahim", "İsmail", "Osman", "Yusuf",
    "Murat", "Ömer", "Ramazan", "Halil", "Süleyman", "Abdullah", "Mahmut", "Recep", "Salih", "Fatih",
    "Kadir", "Emre", "Hakan", "Adem", "Kemal", "Yaşar", "Bayram", "Metin", "Serkan", "Orhan",
    "Burak", "Cem", "Deniz", "Erkan", "Gökhan", "Levent", "Onur", "Selim", "Tolga", "Volkan",
    "Barış", "Caner", "Doğan", "Ercan", "Ferhat", "Güven", "Hilmi", "Kaan", "Oğuz", "Şahin",
    "Fatma", "Ayşe", "Emine", "Hatice", "Zeynep", "Elif", "Meryem", "Şerife", "Zehra", "Sultan",
    "Hanife", "Merve", "Havva", "Zeliha", "Esra", "Fadime", "Özlem", "Hacer", "Yasemin", "Melek",
    "Selin", "Derya", "Ebru", "Gül", "Hülya", "İpek", "Nur", "Seda", "Tuba", "Yeliz",
    "Aslı", "Burcu", "Canan", "Dilek", "Esin", "Funda", "Gamze", "Işıl", "Leyla", "Nihan",
    "Pınar", "Sibel", "Tülay", "Ümran", "Vildan", "Yıldız", "Aylin", "Berna", "Çiğdem", "Damla"};

// Some surnames, such as Metin and Orhan, are in kFirst too, so "Metin Metin" is a possible
// person.
constexpr std::array<std::string_view, 100> kLast = {
    "Yılmaz", "Kaya", "Demir", "Şahin", "Çelik", "Yıldız", "Yıldırım", "Öztürk", "Aydın", "Özdemir",
    "Arslan", "Doğan", "Kılıç", "Aslan", "Çetin", "Kara", "Koç", "Kurt", "Özkan", "Şimşek",
    "Polat", "Özcan", "Korkmaz", "Çakır", "Erdoğan", "Yavuz", "Can", "Acar", "Şen", "Aktaş",
    "Güler", "Yalçın", "Güneş", "Bozkurt", "Bulut", "Keskin", "Ünal", "Turan", "Gül", "Özer",
    "Işık", "Kaplan", "Avcı", "Sarı", "Tekin", "Taş", "Köse", "Yüksel", "Ateş", "Aksoy",
    "Aydemir", "Karaca", "Uçar", "Tuncer", "Sezer", "Erdem", "Savaş", "Kalkan", "Duman", "Ekinci",
    "Akın", "Bilgin", "Coşkun", "Durmaz", "Eren", "Gündüz", "Karakaya", "Metin", "Oral", "Orhan",
    "Özbek", "Sönmez", "Tan", "Tunç", "Uysal", "Varol", "Yaman", "Zengin", "Altun", "Başaran",
    "Cömert", "Dinç", "Elmas", "Fidan", "Gök", "Hazar", "İnce", "Kahraman", "Levent", "Mutlu",
    "Nalbant", "Okur", "Pekmez", "Sağlam", "Tatlı", "Uzun", "Vural", "Yaşar", "Zorlu", "Akbulut"};

constexpr std::array<std::string_view, 16> kCompanyWords = {
    "Mavi", "Deniz", "Anadolu", "Yıldız", "Ege", "Marmara", "Toros", "Kuzey", "Güney", "Başak",
    "Altın", "Yeşil", "Doruk", "Kartal", "Çınar", "Zirve"};
constexpr std::array<std::string_view, 6> kCompanyForms = {
    "Ltd. Şti.", "A.Ş.", "Limited Şirketi", "Anonim Şirketi", "Ltd.Şti.", "A. Ş."};
constexpr std::array<std::string_view, 12> kStreets = {
    "Atatürk", "Cumhuriyet", "İnönü", "Gazi", "Fatih", "Barbaros", "Mimar Sinan", "Yunus Emre",
    "Mevlana", "Kazım Karabekir", "Lale", "Gül"};
constexpr std::array<std::string_view, 10> kCities = {
    "Ankara", "İstanbul", "İzmir", "Bursa", "Antalya", "Konya", "Kayseri", "Eskişehir", "Samsun",
    "Trabzon"};
constexpr std::array<std::string_view, 6> kCourts = {
    "ASLİYE HUKUK MAHKEMESİ", "ASLİYE TİCARET MAHKEMESİ", "İŞ MAHKEMESİ",
    "TÜKETİCİ MAHKEMESİ", "SULH HUKUK MAHKEMESİ", "İCRA HUKUK MAHKEMESİ"};
constexpr std::array<std::string_view, 8> kFiller = {
    "Davalı taraf, sözleşmeden doğan edimlerini süresi içinde yerine getirmemiş ve ihtarnameye "
    "rağmen borcunu ödememiştir.",
    "Taraflar arasındaki uyuşmazlık, kira bedelinin tespiti ve tahliye talebine ilişkindir.",
    "Yapılan bilirkişi incelemesinde, hesaplamaların hatalı olduğu ve faizin fazla işletildiği "
    "tespit edilmiştir.",
    "Müvekkilin uğradığı zararın tazmini için işbu davanın açılması zorunlu hale gelmiştir.",
    "Dosya kapsamındaki deliller birlikte değerlendirildiğinde talebimizin haklı olduğu açıktır.",
    "Tanık beyanları ve yazışmalar, davalının kusurunu açıkça ortaya koymaktadır.",
    "Tebligat usulsüz yapılmış olup süreler henüz işlemeye başlamamıştır.",
    "Hükmün gerekçesi, Yargıtay'ın yerleşik içtihatlarına aykırıdır."};

// The tenth digit comes from the sums of the odd and even places, the eleventh from the sum of the
// first ten. For 100000001 the odd sum is 2 and the even sum 0, giving 4 and then 6: 10000000146.
std::string tckn(Rng& rng, bool valid) {
  std::string d = std::to_string(1 + rng.below(9)) + rng.digits(8);
  std::uint32_t odd = 0;
  std::uint32_t even = 0;
  for (std::size_t i = 0; i < 9; ++i) (i % 2 == 0 ? odd : even) += static_cast<std::uint32_t>(d[i] - '0');
  // even is at most 36, so adding 100 keeps the unsigned value from going below zero without
  // changing its last digit.
  d.push_back(static_cast<char>('0' + (7 * odd + 100 - even) % 10));
  std::uint32_t sum = 0;
  for (char c : d) sum += static_cast<std::uint32_t>(c - '0');
  // An invalid number is wrong in this digit alone: it is one higher, with 9 turning into 0, while
  // the tenth stays correct.
  d.push_back(static_cast<char>('0' + (sum % 10 + (valid ? 0 : 1)) % 10));
  return d;
}

// Tries the ten possible check digits on nine random ones and leaves the rule to is_valid_vkn. If
// none is accepted, it draws nine new digits.
std::string vkn(Rng& rng) {
  for (;;) {
    std::string d = rng.digits(9);
    for (char check = '0'; check <= '9'; ++check) {
      if (is_valid_vkn(d + check)) return d + check;
    }
  }
}

// The country code, two check digits and the 22 digits of the BBAN make 26 characters, printed as
// six groups of four and one of two.
std::string iban(Rng& rng) {
  const std::string bban = "000" + rng.digits(2) + "0" + rng.digits(16);
  // MOD 97-10 over the BBAN followed by "TR00" (T = 29, R = 27).
  std::uint32_t r = 0;
  // Taking the remainder at each digit keeps r below 97, so the 28-digit number never has to fit
  // in an integer.
  for (char c : bban + "292700") r = (r * 10 + static_cast<std::uint32_t>(c - '0')) % 97;
  // r is 0 to 96, so check is 2 to 98. A remainder of 95 gives 3, which needs the leading zero to
  // become "03".
  const std::uint32_t check = 98 - r;
  std::string compact = "TR" + std::string(check < 10 ? "0" : "") + std::to_string(check) + bban;
  std::string grouped;
  for (std::size_t i = 0; i < compact.size(); ++i) {
    if (i > 0 && i % 4 == 0) grouped.push_back(' ');
    grouped.push_back(compact[i]);
  }
  return grouped;
}

// The digits are drawn before the layout, so the four forms differ in prefix and punctuation
// around the same ten digits, the first of them a 5.
std::string phone(Rng& rng) {
  const std::string area = "5" + rng.digits(2);
  const std::string a = rng.digits(3);
  const std::string b = rng.digits(2);
  const std::string c = rng.digits(2);
  switch (rng.below(4)) {
    case 0: return "0" + area + " " + a + " " + b + " " + c;
    case 1: return "+90 (" + area + ") " + a + "-" + b + "-" + c;
    case 2: return "0" + area + a + b + c;
    default: return "0 (" + area + ") " + a + " " + b + " " + c;
  }
}

std::string person(Rng& rng) {
  std::string name = std::string(rng.pick(kFirst));
  if (rng.chance(15)) name += " " + std::string(rng.pick(kFirst));
  return name + " " + std::string(rng.pick(kLast));
}

std::string petition(Rng& rng) {
  // These values are drawn once and reused below, so the parties, city and year agree throughout a
  // petition.
  const std::string plaintiff = person(rng);
  const std::string lawyer = person(rng);
  const std::string company = std::string(rng.pick(kCompanyWords)) + " " +
                              std::string(rng.pick(kCompanyWords)) + " " +
                              std::string(rng.pick(kCompanyForms));
  const std::string city(rng.pick(kCities));
  const std::string year = std::to_string(2015 + rng.below(10));
  std::string t;
  t += "T.C.\n" + city + " " + std::to_string(1 + rng.below(20)) + ". " +
       std::string(rng.pick(kCourts)) + "'NE\n\n";
  t += "ESAS NO: " + year + "/" + std::to_string(1 + rng.below(2000)) + " Esas\n\n";
  t += "DAVACI: " + plaintiff + " (T.C. Kimlik No: " + tckn(rng, rng.chance(80)) + ")\n";
  t += "ADRES: " + std::string(rng.pick(kStreets)) + " Mah. " + std::string(rng.pick(kStreets)) +
       " Cad. No: " + std::to_string(1 + rng.below(200)) + "/" + std::to_string(1 + rng.below(20)) +
       " " + city + "\n";
  t += "VEKİLİ: Av. " + lawyer + ", " + ascii_fold(lawyer.substr(0, lawyer.find(' '))) +
       "@hukukburosu.com.tr, Tel: " + phone(rng) + "\n";
  t += "DAVALI: " + company + " (VKN: " + vkn(rng) + ")\n\n";
  t += "KONU: Alacak talebimizin kabulü ile " + year + "/" + std::to_string(1 + rng.below(900)) +
       " sayılı icra dosyasına yapılan itirazın iptali istemidir.\n\nAÇIKLAMALAR:\n";
  // Three to six paragraphs, each with one of five openings at nearly equal odds and then two
  // filler sentences, which can be the same.
  const std::size_t paragraphs = 3 + rng.below(4);
  for (std::size_t p = 1; p <= paragraphs; ++p) {
    t += std::to_string(p) + ". ";
    switch (rng.below(5)) {
      case 0:
        // Days stop at 28 so that they exist in every month, and months at 9 because the leading
        // zero is fixed, as in 7.03.2019.
        t += "Müvekkil " + plaintiff + ", davalı " + company + " ile " + std::to_string(1 + rng.below(28)) +
             ".0" + std::to_string(1 + rng.below(9)) + "." + year + " tarihli sözleşmeyi imzalamıştır. ";
        break;
      case 1:
        t += "Ödemeler " + iban(rng) + " numaralı hesaba yapılmıştır. ";
        break;
      case 2:
        t += "Sayın " + person(rng) + " tanık olarak dinlenmiş, " + person(rng) +
             " ise beyanda bulunmamıştır. ";
        break;
      case 3:
        t += "Yazışmalar " + ascii_fold(person(rng)).substr(0, 4) + "." + ascii_fold(std::string(rng.pick(kLast))) +
             "@ornek.com adresinden yürütülmüştür; " + year + "/" + year + " dönemi esas alınmıştır. ";
        break;
      default:
        t += "İlgili kişi " + std::string(rng.pick(kFirst)) + " " + std::string(rng.pick(kLast)) +
             " (TC " + tckn(rng, rng.chance(50)) + ") ile görüşülmüştür. ";
        break;
    }
    t += std::string(rng.pick(kFiller)) + " " + std::string(rng.pick(kFiller)) + "\n";
  }
  t += "\nSONUÇ VE İSTEM: Yukarıda açıklanan nedenlerle davanın kabulüne karar verilmesini "
       "saygılarımızla arz ederiz.\n\nDavacı Vekili\nAv. " + lawyer + "\n\n";
  return t;
}

}  // namespace

std::string legal_corpus(std::size_t bytes, std::uint64_t seed) {
  Rng rng(seed);
  std::string out;
  // The margin leaves room for the last petition, which can run past the requested size.
  out.reserve(bytes + 4096);
  while (out.size() < bytes) out += petition(rng);
  return out;
}

std::vector<DictEntry> name_dictionary(std::size_t count, std::uint64_t seed) {
  // Every first/last pair once, in an order shuffled by the seed.
  std::vector<std::size_t> order(kFirst.size() * kLast.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  Rng rng(seed);
  // Fisher-Yates shuffle: position i - 1 is swapped with one from 0 to i - 1, itself included.
  // count plays no part, so for one seed a shorter list is the beginning of a longer one.
  for (std::size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[rng.below(i)]);
  std::vector<DictEntry> out;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t k = order[i % order.size()];
    // k encodes a pair: 237 gives first name 2 and last name 37, Mustafa Turan. Entry 10,000
    // reuses the pair of entry 0 and gets " 1" at its end.
    std::string name = std::string(kFirst[k / kLast.size()]) + " " + std::string(kLast[k % kLast.size()]);
    // Past the 10,000 pairs, add a middle initial so that every entry stays distinct.
    if (i >= order.size()) name += " " + std::to_string(i / order.size());
    out.push_back({std::move(name), EntityKind::Kisi});
  }
  return out;
}

}  // namespace orvane::bench
