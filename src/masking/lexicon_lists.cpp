/*
 * Holds the word lists behind the lexicon's questions about given names, legal language, titles
 * and roles, and hands each out as a read-only span. The lexicon folds the words into hash sets
 * once, on first use: four of the lists share one set, where a bit per list marks membership,
 * while the legal terms get sets of their own because the longer ones also match by prefix. Those
 * same four lists are read a second time if the set for text typed without Turkish letters is
 * needed.
 */
#include "masking/lexicon_lists.h"

#include <array>

namespace orvane::lexicon::lists {

namespace {

// Men's, women's and shared names all get the same bit, so the grouping has no effect on a
// look-up, and a name listed twice, such as "ozan", merges into one entry. A name may also be a
// calendar word: "kasım" carries 1 for the name and 16 for the month, 17 in all, and `listed`
// reports both. In the set for typed text "abdulkadir" and "abdülkadir" fall together as
// "abdulkadir"; their bits are joined, so the entry counts as common if either name does.
constexpr std::string_view kGivenNames[] = {
    // Men's names.
    "abdullah", "abdulkadir", "abdülkadir", "abdurrahman", "adem", "adil", "adnan", "ahmet", "akif",
    "alaattin", "ali", "alp", "alparslan", "alper", "altan", "arda", "arif", "aslan", "atakan",
    "atilla", "avni", "aydın", "ayhan", "aziz", "bahadır", "baki", "barış", "battal", "bayram",
    "bekir", "berat", "berk", "berkay", "bilal", "bora", "bülent", "burak", "burhan", "cafer",
    "can", "caner", "celal", "cemal", "cem", "cemil", "cengiz", "cevdet", "cihan", "coşkun",
    "cuma", "cüneyt", "çağatay", "çağlar", "çağrı", "çetin", "davut", "doğan", "doğukan", "durmuş",
    "ekrem", "emin", "emir", "emrah", "emre", "engin", "enes", "enver", "erdal", "erdem", "erdoğan",
    "eren", "ergün", "erhan", "erkan", "ersin", "ertan", "ertuğrul", "erol", "ersoy", "eyüp",
    "faruk", "fatih", "fehmi", "ferhat", "fikret", "fuat", "furkan", "gökhan", "gökay", "güven",
    "hakan", "hakkı", "halil", "halit", "hamdi", "hami", "hamza", "harun", "hasan", "haşim",
    "hayati", "haydar", "hikmet", "hilmi", "hulusi", "hüsamettin", "hüseyin", "ilhan", "ilker",
    "ilyas", "irfan", "ismail", "ismet", "izzet", "ibrahim", "kaan", "kadir", "kamil", "kasım",
    "kemal", "kenan", "kerem", "kerim", "koray", "korkmaz", "kudret", "levent", "lütfi", "mahmut",
    "mehmet", "melih", "mert", "mesut", "metin", "mithat", "muammer", "muhammed", "muharrem",
    "murat", "musa", "mustafa", "muzaffer", "necati", "necdet", "necip", "nedim", "nevzat",
    "nihat", "nuri", "nurettin", "nusret", "nuh", "oğuz", "oğuzhan", "okan", "onur", "orhan",
    "osman", "ozan", "ömer", "önder", "özcan", "özgür", "özkan", "ramazan", "rauf", "recep",
    "reşat", "rıdvan", "rıfat", "rıza", "sabri", "sadık", "sait", "salih", "sami", "savaş",
    "sedat", "selahattin", "selami", "selçuk", "selim", "semih", "serdar", "serhat", "serkan",
    "sezgin", "sinan", "suat", "sudi", "şahin", "şakir", "şenol", "şevket", "şükrü", "talat",
    "tamer", "taner", "tarık", "tarkan", "tayfun", "tekin", "tevfik", "timur", "tolga", "tuncay",
    "tuğrul", "turan", "turgay", "turgut", "ufuk", "uğur", "umut", "ümit", "vahit", "vedat",
    "veli", "volkan", "yahya", "yakup", "yasin", "yaşar", "yavuz", "yıldırım", "yılmaz", "yunus",
    "yusuf", "zafer", "zeki", "ziya", "nazım", "cihat", "bilgin", "tahir", "taylan", "tuna",
    "mücahit", "sefa", "şeref", "tacettin", "zekeriya", "nejat", "nail", "rahmi", "remzi",
    "süleyman", "nurullah", "abidin", "ercüment", "kazım", "emirhan", "eymen", "yiğit", "batuhan",
    "gürkan", "tuncer", "hüsnü", "rasim", "nazmi", "celil", "şaban", "ramiz", "oktay", "orkun",
    "uğurcan", "yücel", "zihni", "şemsettin", "kutay", "efe", "egemen", "emrullah", "fevzi",
    // Women's names.
    "ayşe", "ayşegül", "aygül", "ayla", "aylin", "aynur", "ayten", "aysel", "aslı", "asuman",
    "bahar", "banu", "belgin", "berna", "betül", "beyza", "bilge", "birsen", "burcu", "büşra",
    "canan", "cansu", "ceren", "ceyda", "cemile", "çiğdem", "damla", "defne", "demet", "derya",
    "didem", "dilara", "dilek", "dilan", "duygu", "ebru", "ece", "eda", "elçin", "elif", "emel",
    "emine", "esin", "esma", "esra", "fadime", "fatma", "feride", "fidan", "figen", "filiz",
    "funda", "gamze", "gizem", "gonca", "gökçe", "gönül", "gül", "gülay", "gülşen", "gülten",
    "gülsüm", "günay", "hacer", "halime", "hanife", "hande", "hatice", "havva", "hilal", "hülya",
    "ilknur", "ipek", "işıl", "kader", "kevser", "kübra", "lale", "leyla", "makbule", "melek",
    "melike", "meltem", "merve", "meryem", "mine", "müge", "nalan", "naciye", "nazan", "nazlı",
    "nergis", "nermin", "nesrin", "neslihan", "nevin", "nihan", "nilay", "nilüfer", "nisa",
    "nisan", "nur", "nuray", "nurcan", "nurhan", "nurten", "oya", "öykü", "özge", "özlem",
    "pelin", "pınar", "rabia", "reyhan", "rüya", "saadet", "sabiha", "sanem", "seda", "sedef",
    "selda", "selin", "selma", "semra", "serap", "serpil", "sevda", "sevgi", "sevil", "sevim",
    "sevinç", "seyhan", "sibel", "songül", "sultan", "sumru", "şeyma", "şerife", "şule", "tuba",
    "tuğba", "tülay", "tülin", "türkan", "ümran", "yasemin", "yeliz", "yeşim", "yıldız", "zehra",
    "zeliha", "zerrin", "zeynep", "zübeyde", "ebru", "nagehan", "sevtap", "melahat", "nurdan",
    "saliha", "şükran", "gülizar", "hayriye", "münevver", "perihan", "safiye", "gülümser",
    // Names for both.
    "deniz", "çınar", "evren", "derin", "ilkay", "ozan", "nur", "yağmur",
};

// The length of an entry decides how it matches. From five characters on it also matches every
// word it begins, so "madde" covers "maddesi"; a shorter one matches only itself, so "türk" leaves
// the name "türkan" alone. Characters are counted, not bytes: "ağır" takes six bytes but has four
// characters and stays exact. A stem whose ending changes needs its second form: "tutanağı" does
// not begin with "tutanak", but is found at its seventh character through "tutanağ". Before adding
// a longer stem, think of the names it begins, as `is_legal_term` would accept those too.
constexpr std::string_view kLegalTerms[] = {
    // Courts, offices and procedure.
    "asliye", "hukuk", "yargıtay", "danıştay", "anayasa", "adliye", "müdürlük", "müdürlüğ",
    "konsolos", "başkonsolos", "büyükelçi", "elçilik", "elçiliğ",
    "savcı", "savcılık", "cumhuriyet", "başsavcılık", "hakimlik", "hâkimlik", "noter", "mahkeme",
    "kanun", "madde", "tebligat", "tebliğ", "tensip", "duruşma", "celse", "dosya", "ilam",
    "tedbir", "ihtar", "temyiz", "istinaf", "itiraz", "bölge", "daire", "icra", "iflas", "baro",
    "davacı", "davalı", "vekil", "müvekkil", "borçlu", "alacaklı", "sanık", "katılan", "müşteki",
    "şüpheli", "bilirkişi", "tanık", "taraf", "talep", "istem", "sonuç", "açıklama", "dilekçe",
    "sözleşme", "şartname", "teknik", "rapor", "evrak", "yazışma", "ekler", "gereğince",
    "uyarınca", "imzalı", "tarihli", "anonim", "limited", "şirket", "holding", "kurul",
    "kurum", "kuruluş", "genel", "başkanlık", "başkanlığ", "bakanlık", "bakanlığ", "müdür",
    "üniversite", "fakülte", "hastane", "belediye", "valilik", "kaymakamlık", "odası", "borsası",
    "enstitü", "ajans", "meclis", "komisyon", "heyet", "hakem", "arabulucu", "arabuluculuk",
    "yönetmelik", "tüzük", "genelge", "fıkra", "bent", "hüküm", "hükmün", "gerekçe", "karar",
    "esas", "dava", "konu", "ceza", "ağır", "sulh", "tüketici", "aile", "idare", "idari", "vergi",
    "ticaret", "ticari", "sanayi", "nöbetçi", "ilgili", "tespit", "delil", "deliller", "hukuki",
    "nedenler", "neden", "değerlendirme", "inceleme", "tespitler", "görev", "kapsam", "dosyası",
    "tarih", "tarihi", "sayı", "sayılı", "ek", "eki", "not", "kısmen", "kabul", "kabulü",
    "red", "reddi", "reddine", "iptal", "iptali", "tahliye", "tazminat", "nafaka", "velayet",
    "boşanma", "alacak", "kira", "kiracı", "kiralayan", "kiraya", "takip", "haciz", "ödeme",
    "emri", "mirasçı", "muris", "veraset", "vasi", "vesayet", "ortaklık", "gayrimenkul",
    "tapu", "kadastro", "sicil", "ticaret", "sermaye", "piyasa", "yönetim", "denetim",
    "muhatap", "keşideci", "ihtarname", "vekaletname", "muvafakatname", "protokol", "tutanak",
    "tutanağ", "mütalaa", "beyan", "cevap", "replik", "düplik", "istinaf", "kanunu",
    "türk", "medeni", "borçlar", "usul", "usulü", "muhakemeleri", "yargılama", "infaz",
    "hak", "hakkı", "hakkında", "özet", "özetle", "gereği", "düşünüldü", "sayın", "avukat",
    "profesör", "doçent", "türkiye", "mahalle", "cadde", "sokak", "bulvar", "apartman", "blok",
    "kat", "no", "av", "dr", "sn", "il", "vs", "ilçe", "adres", "telefon", "faks", "posta",
    "mah", "mh", "cad", "cd", "sok", "sk", "sokağı", "blv", "bulv", "apt", "site", "sitesi",
    "kimlik", "vergi", "iban", "hesap", "banka", "bankası", "fatura", "irsaliye", "çek", "senet",
    "poliçe", "sigorta", "kaza", "trafik", "sağlık", "adli", "tıp", "ihtisas", "maluliyet",
    "engellilik", "yüksek", "öğretim", "eğitim", "sosyal", "güvenlik", "çalışma", "müfettiş",
    "teftiş", "gümrük", "emniyet", "jandarma", "polis", "karakol", "cezaevi", "kurumu",
    "konfeksiyon", "lojistik", "otomotiv", "tekstil", "enerji", "turizm", "inşaat", "gıda",
    "grup", "bank", "mühendislik", "danışmanlık", "pazarlama", "yatırım", "faktoring",
    "kooperatif", "vakıf", "vakfı", "dernek", "derneği", "birlik", "birliği", "sendika",
    "federasyon", "konfederasyon", "şube", "şubesi", "merkez", "merkezi", "müdürlüğü",
    "ilk", "derece", "dairesi", "başkanı", "üye", "üyesi", "sekreter", "katip", "kâtip", "zabıt",
    "yazı", "işleri", "müdürlüğünüz", "müdürlüğüne", "başkanlığına", "mahkemesine", "hakimliğine",
    "değer", "miktar", "tutar", "toplam", "kalem", "bedel", "faiz", "avans", "masraf", "harç",
    "vekalet", "ücret", "ücreti", "kıdem", "ihbar", "fazla", "mesai", "izin", "yıllık",
    "madde", "maddesi", "bendi", "fıkrası", "sayfa", "nüsha", "sıra", "unvan", "yakınlık",
    "doğum", "yılı", "adı", "soyadı", "baba", "ana", "uyrukluk", "meslek", "iletişim",
    "dahili", "santral", "mobil", "kimden", "kime", "konu", "ekte", "bilgi", "bilgilerinize",
    "saygılarımla", "saygılarımızla", "teşekkürler", "merhaba", "günaydın", "tamam", "yapılacaklar",
    "katılanlar", "gönderilmek", "üzere", "temyiz", "eden", "olan", "karşı", "takdiri",
    "uzlaşma", "sulh", "ibra", "çalışan", "işbu", "yukarıda", "aşağıda",
    // The State as a party ("davalı Hazine", "Devlet adına").
    "hazine", "hazinesi", "devlet", "devleti", "maliye", "milli", "millî", "emlak", "orman",
    "muhtarlık", "muhtarlığı", "cumhurbaşkanlığı", "valiliği", "kaymakamlığı", "belediyesi",
    // Codes and bodies known by their initials.
    "tmk", "tbk", "hmk", "ttk", "iik", "cmk", "tck", "hukmk", "sgk", "uyap", "kvkk", "hsk",
    // Latin maxims and foreign legal words.
    "pacta", "sunt", "servanda", "bona", "fide", "ratio", "legis", "ultra", "vires", "prima",
    "facie", "lex", "specialis", "generalis", "posterior", "derogat", "priori", "non", "bis",
    "idem", "res", "judicata", "iudicata", "ipso", "facto", "de", "jure", "sui", "generis",
    "force", "majeure", "mutatis", "mutandis", "in", "dubio", "pro", "reo", "reformatio", "peius",
    "actio", "culpa", "contrahendo", "nulla", "poena", "sine", "lege", "ne", "et", "per", "se",
};

// Matched as whole words only, so each form stands by itself: "mühendis" does not find
// "mühendisi". Abbreviations are written without their full stop. Several entries, such as
// "avukat" and "savcı", are legal terms as well, so `is_title` and `is_legal_term` can both be
// true for one word and a caller cannot treat them as exclusive.
constexpr std::string_view kTitles[] = {
    "sayın", "sn", "av", "avukat", "dr", "prof", "doç", "doçent", "profesör", "uzm", "yrd",
    "hakim", "hâkim", "savcı", "stajyer", "müh", "mak", "inş", "smmm", "ymm", "bilirkişi",
    "arabulucu", "bay", "bayan", "ecz", "op", "mimar", "mim",
    // Occupations written before a name ("Makine Mühendisi Yağmur Sönmez").
    "mühendis", "mühendisi", "öğretmen", "öğretmeni", "hemşire", "hemşiresi", "doktor", "eczacı", "psikolog",
    "psikoloğu",
    // Salutations and titles of letters and e-mails in other languages (folded the Turkish
    // way: "Mr" is "mr", "Miss" is "mıss").
    "dear", "mr", "mrs", "ms", "mıss", "sır", "madam", "herr", "frau", "monsieur", "madame", "señor", "señora",
};

// Inflected forms have to be written out, as there is no prefix matching here: "müvekkilimiz" is
// an entry, but "müvekkilimizin" is no role, though `is_legal_term` accepts it through the stem
// "müvekkil". "oğlu" and "kızı" also stand in the list of words after a name; the shared set keeps
// one entry for each with the bits 4 and 8, 12 in all, so `listed` reports both positions from one
// look-up.
constexpr std::string_view kRoles[] = {
    "davacı", "davalı", "davalılar", "davacılar", "tanık", "tanığı", "tanıkları", "müvekkil",
    "müvekkilim", "müvekkilimiz", "şüpheli", "sanık", "müşteki", "borçlu", "alacaklı", "eşi",
    "eşim", "annesi", "annem", "babası", "babam", "kardeşi", "kardeşim", "kardeşleri", "kızı",
    "oğlu", "oğlum", "kızım", "murisi", "muris", "yetkilisi", "yetkili", "müdürü", "şefi",
    "başkanı", "muhasibi", "uzmanı", "sürücü", "sürücüsü", "eksperi", "teknisyeni",
    "danışmanı", "ortağınız", "ortak", "çalışanı", "mirasçılardan", "kiracı", "kiraya",
    "soruşturmacı", "üye", "avukatınız", "meslektaşım", "katip", "müdafii", "vekili",
    "doğumlu", "adı", "adım", "babamın", "annemin", "kişinin", "kişi",
    "başvurucu", "başvuran", "temsilci", "temsilcisi", "amiri",
    // Family and friends, as clients and statements name them.
    "çocuk", "çocuğu", "çocuğum", "çocuğumuz", "çocukları", "torunu", "torunum", "yeğeni",
    "yeğenim", "nişanlısı", "nişanlım", "ağabeyi", "ağabeyim", "abisi", "abim", "ablası", "ablam",
    "amcası", "amcam", "dayısı", "dayım", "teyzesi", "teyzem", "halası", "halam", "arkadaşı",
    "arkadaşım", "arkadaşımız", "komşusu", "komşum", "kayınpederi", "kayınvalidesi",
    "eniştesi", "eniştem", "gelini", "damadı",
};

// Kept apart from the titles because position matters: "bey" follows its name where "sayın"
// precedes it, and the lexicon gives the two lists different bits. The set for typed text drops
// that difference: there "hanım" becomes "hanim" and shares a single bit with titles and roles, so
// `is_typed_title_or_role` cannot tell on which side the name stands.
constexpr std::string_view kTitlesAfter[] = {
    "bey", "hanım", "beyefendi", "hanımefendi", "hoca", "oğlu", "kızı", "beyin",
    "bey'in", "hanımın",
};

}  // namespace

// The array has static lifetime, so the span and the views in it stay valid without a copy, and
// its length follows the array when a name is added. `is_given_name` also asks a compiled-in
// table, so a name removed here may still count as one there, while `listed` stops reporting it.
std::span<const std::string_view> given_names() { return kGivenNames; }
// The longest stem of five characters or more, measured in bytes, also limits how far
// `is_legal_term` reads into a word before it gives up.
std::span<const std::string_view> legal_terms() { return kLegalTerms; }
// The lexicon loops over titles, roles and words after a name in one braced list, which compiles
// only while all three functions return the same type. A span without a fixed size gives that;
// references to the arrays would differ by length.
std::span<const std::string_view> titles() { return kTitles; }
std::span<const std::string_view> roles() { return kRoles; }
// An entry here, as in the other lists, must not contain a newline: the hash set ends each stored
// word with one and skips a word that holds it.
std::span<const std::string_view> titles_after() { return kTitlesAfter; }

}  // namespace orvane::lexicon::lists
