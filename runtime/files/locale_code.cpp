// Language codes (see locale_code.h).
#include "files/locale_code.h"

#include <cctype>
#include <initializer_list>

namespace qbx {
namespace {

// Maps each two-letter code to every language identifier that answers it; a lookup scans all rows,
// so an identifier listed under two codes would take the later row.
struct CodeRow {
  // Upper-case, two letters in every row; LocaleCodeForLangId lower-cases and rewrites it.
  const char* code;
  std::initializer_list<uint16_t> ids;
};

// Language identifier to code. Note that 1033 (English, United States)
// shares "UK" with Ukrainian while the other English variants answer "EN":
// stored texts are keyed that way, so it stays.
const CodeRow kCodes[] = {
    {"AR", {1025, 2049, 3073, 4097, 5121, 6145, 7169, 8193, 9217, 10241, 11265, 12289, 13313, 14337, 15361, 16385}},
    {"BG", {1026}},
    {"CA", {1027}},
    {"CH", {1028, 2052}},
    {"CS", {1029}},
    {"DA", {1030}},
    {"DE", {1031, 2055, 3079, 4103, 5127}},
    {"EL", {1032}},
    {"UK", {1033, 1058}},
    {"ES", {1034, 2058, 3082, 4106, 5130, 6154, 7178, 8202, 9226, 10250, 11274, 12298, 13322, 14346, 15370,
            16394, 17418, 18442, 19466, 20490}},
    {"FI", {1035}},
    {"FR", {1036, 2060, 3084, 4108, 5132, 6156}},
    {"HE", {1037}},
    {"HU", {1038}},
    {"IS", {1039}},
    {"IT", {1040, 2064}},
    {"JP", {1041}},
    {"KO", {1042}},
    {"NL", {1043, 2067}},
    {"NO", {1044, 2068}},
    {"PL", {1045}},
    {"PT", {1046, 2070}},
    {"RO", {1048}},
    {"RU", {1049}},
    {"HR", {1050}},
    {"SK", {1051}},
    {"SQ", {1052}},
    {"SV", {1053, 2077}},
    {"TH", {1054}},
    {"TR", {1055}},
    {"UR", {1056, 2080}},
    {"IN", {1057}},
    {"BE", {1059, 1093}},
    {"SL", {1060}},
    {"ET", {1061}},
    {"LV", {1062}},
    {"LT", {1063, 2087}},
    {"FA", {1065}},
    {"VI", {1066}},
    {"HY", {1067}},
    {"AZ", {1068, 2092}},
    {"EU", {1069}},
    {"MK", {1071}},
    {"AF", {1078}},
    {"KA", {1079, 1099}},
    {"FO", {1080}},
    {"HI", {1081}},
    {"MS", {1086, 2110}},
    {"KK", {1087}},
    {"KY", {1088}},
    {"SW", {1089}},
    {"UZ", {1091, 2115}},
    {"TT", {1092}},
    {"PA", {1094}},
    {"GU", {1095}},
    {"OR", {1096}},
    {"TA", {1097}},
    {"TE", {1098}},
    {"MA", {1100, 1102}},
    {"AS", {1101}},
    {"SA", {1103}},
    {"MO", {1104}},
    {"GL", {1110}},
    {"KN", {1111}},
    {"SY", {1114}},
    {"DI", {1125}},
    {"EN", {2057, 3081, 4105, 5129, 6153, 7177, 8201, 9225, 10249, 11273, 12297, 13321}},
    {"SR", {2074, 3098}},
    {"ZH", {3076, 4100, 5124}},
};

// POSIX language (and territory or modifier) to identifier. An empty
// variant is the language's main identifier; variants are listed only where
// they lead to another code or script.
struct LocaleRow {
  // Lower-case, as LangIdForLocale lower-cases the language it reads before comparing.
  const char* language;
  const char* variant;  // territory ("GB") or modifier ("@latin")
  // Several rows may share one id ("he" and "iw" both give 1037), so old and new language names
  // map alike.
  uint16_t id;
};

// Rows of one language keep their empty-variant row and variant rows in any order: the scan
// finishes over every row for the main identifier and returns at once on a variant match.
const LocaleRow kLocales[] = {
    {"af", "", 1078},  {"ar", "", 1025},   {"as", "", 1101},   {"az", "", 1068},
    {"az", "@cyrillic", 2092}, {"be", "", 1059}, {"bg", "", 1026}, {"bn", "", 2117},
    {"bn", "IN", 1093}, {"ca", "", 1027},  {"cs", "", 1029},   {"da", "", 1030},
    {"de", "", 1031},  {"dv", "", 1125},   {"el", "", 1032},   {"en", "", 1033},
    {"en", "GB", 2057}, {"en", "AU", 3081}, {"en", "CA", 4105}, {"en", "NZ", 5129},
    {"en", "IE", 6153}, {"en", "ZA", 7177}, {"en", "JM", 8201}, {"en", "BZ", 10249},
    {"en", "TT", 11273}, {"en", "ZW", 12297}, {"en", "PH", 13321}, {"en", "HK", 15369},
    {"en", "IN", 16393}, {"en", "MY", 17417}, {"en", "SG", 18441}, {"es", "", 3082},
    {"et", "", 1061},  {"eu", "", 1069},   {"fa", "", 1065},   {"fi", "", 1035},
    {"fo", "", 1080},  {"fr", "", 1036},   {"gl", "", 1110},   {"gu", "", 1095},
    {"he", "", 1037},  {"iw", "", 1037},   {"hi", "", 1081},   {"hr", "", 1050},
    {"hu", "", 1038},  {"hy", "", 1067},   {"id", "", 1057},   {"in", "", 1057},
    {"is", "", 1039},  {"it", "", 1040},   {"ja", "", 1041},   {"ka", "", 1079},
    {"kk", "", 1087},  {"kn", "", 1099},   {"ko", "", 1042},   {"kok", "", 1111},
    {"ky", "", 1088},  {"lt", "", 1063},   {"lv", "", 1062},   {"mk", "", 1071},
    {"ml", "", 1100},  {"mn", "", 1104},   {"mr", "", 1102},   {"ms", "", 1086},
    {"ms", "BN", 2110}, {"nb", "", 1044},  {"nl", "", 1043},   {"nn", "", 2068},
    {"no", "", 1044},  {"or", "", 1096},   {"pa", "", 1094},   {"pl", "", 1045},
    {"pt", "", 1046},  {"pt", "PT", 2070}, {"ro", "", 1048},   {"ru", "", 1049},
    {"sa", "", 1103},  {"sk", "", 1051},   {"sl", "", 1060},   {"sq", "", 1052},
    {"sr", "", 3098},  {"sr", "@latin", 2074}, {"sv", "", 1053}, {"sw", "", 1089},
    {"syr", "", 1114}, {"ta", "", 1097},   {"te", "", 1098},   {"th", "", 1054},
    {"tr", "", 1055},  {"tt", "", 1092},   {"uk", "", 1058},   {"ur", "", 1056},
    {"ur", "IN", 2080}, {"uz", "", 1091},  {"uz", "@cyrillic", 2115}, {"vi", "", 1066},
    {"zh", "", 2052},  {"zh", "TW", 1028}, {"zh", "HK", 3076}, {"zh", "SG", 4100},
    {"zh", "MO", 5124},
};

}  // namespace

// Splits the name by hand and matches it against kLocales; "en_GB.UTF-8" reads language "en" and
// territory "GB", passes the row "en" with no variant (main 1033), then meets "en","GB" and
// returns 2057.
uint16_t LangIdForLocale(const std::string& name) {
  // language[_territory][.codeset][@modifier]
  size_t i = 0;
  // The codeset between "." and "@" is never kept: nothing reads it.
  std::string language, territory, modifier;
  // The language is the leading run of letters, so "C" reads "c" and "POSIX" reads "posix", which
  // no row holds, giving 0.
  while (i < name.size() && std::isalpha(static_cast<unsigned char>(name[i]))) {
    language += static_cast<char>(std::tolower(static_cast<unsigned char>(name[i++])));
  }
  // A territory is read only right after the language; "en-GB" has none and falls back to the main
  // identifier.
  if (i < name.size() && name[i] == '_') {
    // Upper-cased, so "en_gb" matches the "GB" row as well.
    while (++i < name.size() && std::isalpha(static_cast<unsigned char>(name[i]))) {
      territory += static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
    }
  }
  // The modifier keeps its "@" and everything after it, unchanged in case; "sr_RS@latin" gives
  // "@latin", which matches the row with 2074 before the territory "RS" is even needed.
  const size_t at = name.find('@', i);
  if (at != std::string::npos) modifier = name.substr(at);
  // Stays 0 when no row names the language, which is the answer for "C", "POSIX" and an empty
  // name.
  uint16_t main_id = 0;
  for (const LocaleRow& row : kLocales) {
    if (language != row.language) continue;
    if (!*row.variant) {
      main_id = row.id;
    } else if (row.variant == territory || row.variant == modifier) {
      // A variant row wins over the main identifier whether it comes before or after it in the
      // table.
      return row.id;
    }
  }
  return main_id;
}

// Example: 2057 finds row "EN", becomes "en", is rewritten to "us"; 1032 gives "EL", "el", then
// "gr"; 1033 gives "UK" and stays "uk".
std::string LocaleCodeForLangId(uint16_t lang_id) {
  // The answer for an identifier that no row holds, including 0 from an unknown locale.
  std::string code = "us";
  for (const CodeRow& row : kCodes) {
    for (uint16_t id : row.ids) {
      // No early exit, so the last row holding the identifier decides.
      if (id == lang_id) code = row.code;
    }
  }
  for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (code == "eng" || code == "english-uk") code = "uk";
  // Cut to two letters so the rewrite rules below, which all take two-letter codes (one takes
  // "c"), can match.
  if (code.size() > 2) code.resize(2);
  // No rule's result is another rule's source, so one pass in this order gives the final code.
  static const char* const kRewrites[][2] = {{"c", "us"},  {"el", "gr"}, {"du", "nl"}, {"am", "us"},
                                             {"en", "us"}, {"ja", "jp"}, {"po", "pl"}};
  for (const auto& rule : kRewrites) {
    if (code == rule[0]) code = rule[1];
  }
  // Anything not two letters long, such as "c" left unrewritten, ends as "us".
  return code.size() == 2 ? code : "us";
}

}  // namespace qbx
