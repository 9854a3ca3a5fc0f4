// Hand-edited and damaged remote.ini files: the cases on which the reader must
// answer as GetPrivateProfileStringA does (see tests/platform), and the
// starting corpus of the settings fuzzer (fuzz/corpus/settings holds the same
// files).
#pragma once

#include <string>
#include <utility>
#include <vector>

struct SettingsEdgeCase {
    const char* Name;  // also the corpus file name
    std::string Contents;
    // Reads beyond the program's own (Common, Applications, Prog0..Prog3).
    std::vector<std::pair<std::string, std::string>> ExtraReads;
    // False where the platform reads the file differently by design of its
    // encoding handling (characters outside 8-bit text, NUL bytes).
    bool ComparedWithPlatform = true;
};

// A literal with the NUL bytes inside it.
template <std::size_t N>
std::string EdgeCaseBytes(const char (&text)[N]) {
    return std::string(text, N - 1);
}

inline std::string LongValue(std::size_t length, char fill) { return std::string(length, fill); }

inline std::vector<SettingsEdgeCase> SettingsEdgeCases() {
    const std::string high = [] {
        std::string bytes;
        for (int c = 0x80; c <= 0xff; ++c) bytes.push_back(static_cast<char>(c));
        return bytes;
    }();
    return {
        {"letter-case",
         "[COMMON]\r\nPROGRAMS=2\r\nrepeatcount=7\r\n[prog0]\r\nPROGNAME=Media\r\n3=x\r\n[pRoG1]\r\nprogName=m\r\n",
         {{"common", "Programs"}, {"COMMON", "REPEATCOUNT"}}},
        {"blanks",
         " [ Common ] \r\n  Programs = 2 \r\n RepeatCount =\t7\t\r\n\tDisableRepeat= 1\r\n[Prog0]\r\nProgname=  Media  \r\n"
         "0= \r\n1=\"quoted\"\r\n2='single'\r\n3=\"unbalanced\r\n4=\"\r\n5=''\r\n6=\"a\"b\"\r\n7= \" x \" \r\n8='mixed\"\r\n",
         {{" Common ", " Programs "}, {"Prog0", "\t0"}}},
        {"equals-signs", "[Common]\r\nPrograms=1\r\n[Prog0]\r\nProgname=a=b\r\n0=a=b\r\n1==\r\n2===x\r\n3 = = y\r\n=9\r\n", {}},
        {"missing-parts", "[Common]\r\nPrograms=3\r\n[Prog1]\r\n0=only\r\n[Applications]\r\n5=five.exe\r\n", {}},
        {"keys-without-equals",
         "[Applications]\r\n0\r\n0=hidden\r\n1=one\r\nEPAR\r\nEPAR=1\r\n[Common]\r\nPrograms\r\nRepeatCount\r\n", {}},
        {"repeated-sections",
         "[Common]\r\nPrograms=1\r\n[Prog0]\r\nProgname=First\r\n[Common]\r\nRepeatCount=9\r\n[PROG0]\r\n0=late\r\n"
         "[Applications]\r\n[applications]\r\nEPAR=1\r\n",
         {}},
        {"repeated-keys", "[Common]\r\nPrograms=1\r\nPrograms=2\r\n[Prog0]\r\n0=first\r\n0=second\r\nProgname=a\r\nPROGNAME=b\r\n",
         {}},
        {"odd-lines",
         "Programs=5\r\n; comment\r\n[Common]\r\n;Programs=3\r\nnot a key line\r\nPrograms=1\r\n[Prog0]\r\n[broken\r\n[half=x\r\n"
         "0=x ; not a comment\r\n# hash\r\n",
         {{"Common", ";Programs"}, {"Prog0", "[broken"}, {"Prog0", "[half"}, {"Prog0", "# hash"}, {"", "Programs"}}},
        {"line-ends", "[Common]\rPrograms=2\n[Prog0]\r\n\r\nProgname=M\r\r\r0=a\n\n\r1=b\r[Prog1]\n0=c", {}},
        {"section-heads",
         "[Common]\r\nPrograms=4\r\n[Prog0] trailing\r\n0=a\r\n[Prog1]]\r\n0=b\r\n[ Prog2 ]\r\n0=c\r\n[Prog3\r\n0=d\r\n[]\r\n0=e\r\n",
         {{"Prog1]", "0"}, {"", "0"}}},
        {"long-values",
         "[Common]\r\nPrograms=1\r\n[Prog0]\r\nProgname=" + LongValue(1500, 'n') + "\r\n0=" + LongValue(1023, 'a') + "\r\n1=" +
             LongValue(1024, 'b') + "\r\n2=\"" + LongValue(1022, 'c') + "\"\r\n3=\"" + LongValue(1023, 'd') + "\"\r\n4=\"" +
             LongValue(1030, 'e') + "\"\r\n5=" + LongValue(1022, ' ') + "x\r\n",
         {}},
        {"eight-bit", "[Common]\r\nPrograms=1\r\n[Prog0]\r\nProgname=\xC4nderung\r\n0=" + high + "\r\n[\xE4]\r\n\xF6=\xFC\r\n",
         {{"\xE4", "\xF6"}}},
        {"utf8-mark", "\xEF\xBB\xBF[Common]\r\nPrograms=1\r\n[Prog0]\r\nProgname=M\xC3\xA4\r\n0=\xC3\xBF\r\n", {}},
        {"utf8-mark-wide", "\xEF\xBB\xBF[Prog0]\r\n0=\xE2\x82\xAC\xF0\x9F\x98\x80\r\n", {}},
        // A text editor's UTF-8 without a mark: read as UTF-8 here on purpose,
        // where the platform takes the bytes as they are.
        {"utf8-no-mark", "[Common]\r\nPrograms=1\r\n[Prog0]\r\nProgname=Caf\xC3\xA9\r\n0=\xE2\x82\xAC\r\n", {}, false},
        {"quoted-values",
         "[Common]\r\nPrograms=\"1\"\r\nRepeatCount='7'\r\n[Applications]\r\nEPAR=\"1\"\r\n"
         "2=\"C:\\Program Files\\Player\\player.exe\"\r\n3=  \"C:\\Apps\\a b.exe\"  \r\n[Prog0]\r\n"
         "Progname=\"Notepad\"\r\n0=\"\r\n1='\r\n2='x\"\r\n3=\"\"\r\n4=''\r\n5=\" x \"\r\n6=\"\"\"\r\n7=\"\"\"\"\r\n"
         "8=\"a\"b\"\r\n9=\"a\" b\r\n10=   \r\n11=\" \"\r\n12=\"a \"\x1a\r\n",
         {}},
        {"utf16-mark", EdgeCaseBytes("\xFF\xFE[\0C\0o\0m\0m\0o\0n\0]\0\r\0\n\0P\0r\0o\0g\0r\0a\0m\0s\0=\0" "1\0\r\0\n\0"),
         {}},
        {"numbers",
         "[Common]\r\nPrograms=$2\r\nRepeatCount=0x0A\r\nDisableRepeat=-1\r\n[Applications]\r\nEPAR=yes\r\n"
         "[Prog0]\r\nProgname=0x10\r\n0=$FFFFFFFF\r\n",
         {}},
        {"blank-characters", "[Common]\r\nPrograms=1\x1a\r\n[Prog0]\r\n0=\tx\t\r\n1=a\x1a\r\n2=\v\f\r\n\x1a", {}},
        {"nul-bytes", EdgeCaseBytes("[Common]\r\nProg\0rams=1\r\n[Prog0]\r\n0=a\0b\r\n"), {}, false},
        {"empty", "", {}},
        {"only-blanks", " \t\r\n\r\n  \x1a", {}},
        {"binary", EdgeCaseBytes("\x00\x01\x02\xff\xfe[\x80]=\x7f\x00\r"), {}, false},
    };
}
