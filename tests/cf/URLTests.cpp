// CFURL: validation, creation from bytes, bases and resolution, component
// accessors, directory flags, equality, hashing, descriptions and misuse.
#include "MisuseReports.h"
#include "URLTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

using namespace cftest;

namespace {

std::string pointerText(const void* p) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "0x%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)));
    return buffer;
}

std::string debugDescription(CFTypeRef cf) {
    return take(CFCopyDescription(cf));
}

std::string formatted(CFTypeRef cf) {
    return take(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@"), cf));
}

Owned<CFURLRef> fromBytes(const std::string& bytes, CFStringEncoding encoding = kCFStringEncodingUTF8,
                          CFURLRef base = nullptr) {
    return own(CFURLCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), CFIndex(bytes.size()),
                                    encoding, base));
}

}  // namespace

TEST(URLCreation, StringsAreValidatedNotEscaped) {
    for (const char* valid : {"http://a/b", "", "[::1]", "a%20b%c3%A9", "#frag", "http://h/p?q=1&r=[x]#f", "mailto:a@b",
                              "!$&'()*+,-./:;=?@_~", "?", "#"}) {
        auto u = url(valid);
        ASSERT_TRUE(u) << valid;
        EXPECT_EQ(urlText(u), valid);
    }
    for (const char* invalid : {"a b", "\"", "<", ">", "\\", "^", "`", "{", "|", "}", "\t", "\x7f", "é", "a#b#c",
                                "100%", "%zz", "%2", "http://h/%"}) {
        EXPECT_FALSE(url(invalid)) << invalid;
    }
    EXPECT_FALSE(url(std::string("a\0b", 3)));

    auto u = url("http://h/p");
    EXPECT_EQ(CFGetTypeID(u), 29u);
    EXPECT_EQ(CFURLGetTypeID(), 29u);
    EXPECT_EQ(utf8(own(CFCopyTypeIDDescription(29))), "CFURL");
    EXPECT_EQ(CFGetRetainCount(u), 1);
    EXPECT_EQ(CFURLGetBaseURL(u), nullptr);

    // The string is kept as given; a mutable one is copied.
    CFStringRef constant = CFSTR("http://h/const");
    auto fromConstant = own(CFURLCreateWithString(nullptr, constant, nullptr));
    EXPECT_EQ(CFURLGetString(fromConstant), constant);
    auto mutableText = own(CFStringCreateMutableCopy(nullptr, 0, CFSTR("http://h/m")));
    auto fromMutable = own(CFURLCreateWithString(nullptr, mutableText, nullptr));
    CFStringAppendCString(mutableText, "/more", kCFStringEncodingUTF8);
    EXPECT_EQ(urlText(fromMutable), "http://h/m");
    auto wide = string(u"http://h/wide");
    EXPECT_EQ(urlText(own(CFURLCreateWithString(nullptr, wide, nullptr))), "http://h/wide");

    EXPECT_EQ(CFURLCreateWithString(nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(CFURLCreateWithString(kCFAllocatorNull, CFSTR("http://h"), nullptr), nullptr);
}

TEST(URLCreation, BytesGetIllegalCharactersEscaped) {
    EXPECT_EQ(urlText(fromBytes("a b")), "a%20b");
    EXPECT_EQ(urlText(fromBytes("100%")), "100%25");
    EXPECT_EQ(urlText(fromBytes("%41%zz")), "%41%25zz");
    EXPECT_EQ(urlText(fromBytes("a#b#c")), "a#b%23c");
    EXPECT_EQ(urlText(fromBytes("http://h/é?[x]{|}")), "http://h/%C3%A9?[x]%7B%7C%7D");
    EXPECT_EQ(urlText(fromBytes("caf\xE9", kCFStringEncodingISOLatin1)), "caf%C3%A9");
    EXPECT_EQ(urlText(fromBytes("")), "");
    EXPECT_FALSE(fromBytes("\xFF", kCFStringEncodingUTF8));

    auto base = url("http://a/b/c");
    auto absolute = own(CFURLCreateAbsoluteURLWithBytes(nullptr, reinterpret_cast<const UInt8*>("../x y"), 6,
                                                        kCFStringEncodingUTF8, base, false));
    EXPECT_EQ(urlText(absolute), "http://a/x%20y");
    EXPECT_EQ(CFURLGetBaseURL(absolute), nullptr);

    std::string reports = reportsOf([] {
        EXPECT_EQ(CFURLCreateWithBytes(nullptr, nullptr, 3, kCFStringEncodingUTF8, nullptr), nullptr);
        EXPECT_EQ(
            CFURLCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>("a"), -1, kCFStringEncodingUTF8, nullptr),
            nullptr);
    });
    EXPECT_EQ(lineCount(reports), 2);
}

TEST(URLResolution, RelativeReferencesAgainstAHierarchicalBase) {
    auto base = url("http://a/b/c/d;p?q");
    const std::pair<const char*, const char*> cases[] = {
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g"},
        {"?y", "http://a/b/c/d;p?y"},
        {"#s", "http://a/b/c/d;p?q#s"},
        {"../g", "http://a/b/g"},
        {"", "http://a/b/c/d;p?q"},
        {"g?y#s", "http://a/b/c/g?y#s"},
        {";x", "http://a/b/c/;x"},
        {"g;x?y#s", "http://a/b/c/g;x?y#s"},
        {".", "http://a/b/c/"},
        {"./", "http://a/b/c/"},
        {"..", "http://a/b/"},
        {"../", "http://a/b/"},
        {"../..", "http://a/"},
        {"../../../../g", "http://a/../../g"},
        {"g/./h/../i", "http://a/b/c/g/i"},
        {"/./g", "http://a/./g"},
        {"//g/x?y", "http://g/x?y"},
    };
    for (const auto& [relative, expected] : cases) {
        auto u = url(relative, base);
        ASSERT_TRUE(u) << relative;
        EXPECT_EQ(urlText(u), relative);
        EXPECT_EQ(CFURLGetBaseURL(u), base.get());
        EXPECT_EQ(absoluteText(u), expected) << relative;
    }
    EXPECT_EQ(absoluteText(url("../../../g", url("http://a/b/c/d"))), "http://a/../g");
    EXPECT_EQ(absoluteText(url("g", url("http://a"))), "http://a/g");
    EXPECT_EQ(absoluteText(url("", url("http://a/b#f"))), "http://a/b");
    EXPECT_EQ(absoluteText(url("x", url("file:///tmp/dir/"))), "file:///tmp/dir/x");
    EXPECT_EQ(absoluteText(url("c", url("mailto:a@b"))), "mailto:c");

    // A scheme makes the URL absolute: the base is dropped.
    auto absolute = url("ftp://x/y", base);
    EXPECT_EQ(CFURLGetBaseURL(absolute), nullptr);
    auto same = own(CFURLCopyAbsoluteURL(absolute));
    EXPECT_EQ(same.get(), absolute.get());
    EXPECT_EQ(CFGetRetainCount(absolute), 2);

    // A relative base is stored resolved.
    auto relativeBase = url("sub/", url("http://h/dir/"));
    auto nested = url("leaf", relativeBase);
    EXPECT_EQ(urlText(CFURLGetBaseURL(nested)), "http://h/dir/sub/");
    EXPECT_EQ(CFURLGetBaseURL(CFURLGetBaseURL(nested)), nullptr);
    EXPECT_EQ(absoluteText(nested), "http://h/dir/sub/leaf");
}

TEST(URLComponents, AccessorsSplitTheString) {
    auto full = url("http://user:p%40ss@host.example:8080/p/a%20b;x?q=1%20#frag%2F");
    EXPECT_EQ(take(CFURLCopyScheme(full)), "http");
    EXPECT_EQ(take(CFURLCopyNetLocation(full)), "user:p%40ss@host.example:8080");
    EXPECT_EQ(take(CFURLCopyHostName(full)), "host.example");
    EXPECT_EQ(CFURLGetPortNumber(full), 8080);
    EXPECT_EQ(take(CFURLCopyUserName(full)), "user");
    EXPECT_EQ(take(CFURLCopyPassword(full)), "p@ss");
    EXPECT_EQ(take(CFURLCopyPath(full)), "/p/a%20b;x");
    EXPECT_EQ(take(CFURLCopyQueryString(full, nullptr)), "q=1%20");
    EXPECT_EQ(take(CFURLCopyQueryString(full, CFSTR(""))), "q=1 ");
    EXPECT_EQ(take(CFURLCopyFragment(full, nullptr)), "frag%2F");
    EXPECT_EQ(take(CFURLCopyFragment(full, CFSTR(""))), "frag/");
    EXPECT_EQ(take(CFURLCopyFragment(full, CFSTR("/"))), "frag%2F");
    EXPECT_EQ(take(CFURLCopyResourceSpecifier(full)), "?q=1%20#frag%2F");
    EXPECT_EQ(take(CFURLCopyLastPathComponent(full)), "a b;x");
    EXPECT_TRUE(CFURLCanBeDecomposed(full));

    auto bare = url("http://h");
    EXPECT_EQ(take(CFURLCopyPath(bare)), "");
    EXPECT_EQ(CFURLGetPortNumber(bare), -1);
    EXPECT_EQ(take(CFURLCopyUserName(bare)), "<NULL>");
    EXPECT_EQ(take(CFURLCopyQueryString(bare, nullptr)), "<NULL>");
    EXPECT_EQ(take(CFURLCopyResourceSpecifier(bare)), "<NULL>");
    EXPECT_EQ(take(CFURLCopyPath(url("http://h/"))), "/");

    auto file = url("file:///tmp/a%20b");
    EXPECT_EQ(take(CFURLCopyPath(file)), "/tmp/a%20b");
    EXPECT_EQ(take(CFURLCopyHostName(file)), "<NULL>");
    EXPECT_EQ(take(CFURLCopyNetLocation(file)), "<NULL>");

    auto v6 = url("http://[::1]:80/x");
    EXPECT_EQ(take(CFURLCopyHostName(v6)), "::1");
    EXPECT_EQ(CFURLGetPortNumber(v6), 80);
    EXPECT_EQ(CFURLGetPortNumber(url("http://h:/x")), -1);
    EXPECT_EQ(CFURLGetPortNumber(url("http://h:99999999999/x")), -1);
    EXPECT_EQ(CFURLGetPortNumber(url("http://h:8a/x")), -1);

    auto opaque = url("mailto:a@b?subject=x#f");
    EXPECT_EQ(take(CFURLCopyScheme(opaque)), "mailto");
    EXPECT_FALSE(CFURLCanBeDecomposed(opaque));
    EXPECT_EQ(take(CFURLCopyPath(opaque)), "<NULL>");
    EXPECT_EQ(take(CFURLCopyQueryString(opaque, nullptr)), "<NULL>");
    EXPECT_EQ(take(CFURLCopyHostName(opaque)), "<NULL>");
    EXPECT_EQ(take(CFURLCopyResourceSpecifier(opaque)), "a@b?subject=x#f");
    EXPECT_EQ(take(CFURLCopyFragment(opaque, nullptr)), "f");
    EXPECT_EQ(take(CFURLCopyLastPathComponent(opaque)), "");
    EXPECT_EQ(take(CFURLCopyPathExtension(opaque)), "<NULL>");
    EXPECT_FALSE(CFURLHasDirectoryPath(opaque));

    // Scheme and net location come from the base; path and query do not.
    auto base = url("http://h:81/dir/?bq");
    auto relative = url("foo/bar.txt?x", base);
    EXPECT_EQ(take(CFURLCopyScheme(relative)), "http");
    EXPECT_EQ(take(CFURLCopyHostName(relative)), "h");
    EXPECT_EQ(CFURLGetPortNumber(relative), 81);
    EXPECT_EQ(take(CFURLCopyPath(relative)), "foo/bar.txt");
    EXPECT_EQ(take(CFURLCopyQueryString(url("g", base), nullptr)), "<NULL>");
    EXPECT_EQ(take(CFURLCopyPathExtension(relative)), "txt");
    EXPECT_EQ(take(CFURLCopyHostName(url("//other/p", base))), "other");
    EXPECT_EQ(take(CFURLCopyScheme(url("foo"))), "<NULL>");
}

TEST(URLComponents, LastComponentExtensionAndDirectoryFlag) {
    const std::pair<const char*, const char*> components[] = {
        {"file:///a/b/c.txt", "c.txt"},
        {"file:///a/b/", "b"},
        {"file:///a/b%20c", "b c"},
        {"file:///", "/"},
        {"http://h", ""},
        {"foo", "foo"},
        {"", ""},
        {"file:///a/%FF", "%FF"},
    };
    for (const auto& [text, expected] : components) {
        EXPECT_EQ(take(CFURLCopyLastPathComponent(url(text))), expected) << text;
    }
    const std::pair<const char*, const char*> extensions[] = {
        {"file:///a.tar.gz", "gz"},
        {"file:///.bashrc", "<NULL>"},
        {"file:///a.", "<NULL>"},
        {"file:///a%20b.txt", "txt"},
        {"file:///a.b%20c", "<NULL>"},
        {"file:///x.app/", "app"},
        {"file:///a.b%E2%80%8Ec", "<NULL>"},
        {"file:///a.t%2Fx", "<NULL>"},
        {"file:///a.%C3%A9", "é"},
        {"file:///", "<NULL>"},
    };
    for (const auto& [text, expected] : extensions) {
        EXPECT_EQ(take(CFURLCopyPathExtension(url(text))), expected) << text;
    }
    for (const char* directory : {"a/", ".", "..", "a/.", "a/..", "/", "http://h/x/?q", "file:///"}) {
        EXPECT_TRUE(CFURLHasDirectoryPath(url(directory))) << directory;
    }
    for (const char* notDirectory : {"a", "a.b", "", "http://h", "http://h/x?q=/", "a/b#c/", "..a"}) {
        EXPECT_FALSE(CFURLHasDirectoryPath(url(notDirectory))) << notDirectory;
    }
    // A URL without path or net location of its own takes the base's flag.
    EXPECT_TRUE(CFURLHasDirectoryPath(url("", url("http://h/d/"))));
    EXPECT_TRUE(CFURLHasDirectoryPath(url("#x", url("http://h/d/"))));
    EXPECT_FALSE(CFURLHasDirectoryPath(url("?q", url("http://h/f"))));
    EXPECT_FALSE(CFURLHasDirectoryPath(url("//h", url("http://h/d/"))));
}

TEST(URLIdentity, EqualityHashAndDescriptions) {
    auto a = url("http://a/b");
    EXPECT_TRUE(CFEqual(a, url("http://a/b")));
    EXPECT_EQ(CFHash(a), CFHash(CFSTR("http://a/b")));
    EXPECT_FALSE(CFEqual(a, CFSTR("http://a/b")));
    EXPECT_FALSE(CFEqual(url("file:///a"), url("file:///a/")));
    auto base = url("http://a/b/c/d;p?q");
    auto relative = url("g", base);
    EXPECT_FALSE(CFEqual(relative, url("http://a/b/c/g")));
    EXPECT_TRUE(CFEqual(relative, url("g", url("http://a/b/c/d;p?q"))));
    EXPECT_FALSE(CFEqual(relative, url("g", url("http://a/b/c/"))));
    EXPECT_EQ(CFHash(relative), CFHash(CFSTR("g")));
    // The directory flag counts: "/" made as a file takes a false flag.
    auto rootAsFile = own(CFURLCreateWithFileSystemPath(nullptr, CFSTR("/"), kCFURLPOSIXPathStyle, false));
    EXPECT_EQ(urlText(rootAsFile), "file:///");
    EXPECT_FALSE(CFEqual(rootAsFile, url("file:///")));

    EXPECT_EQ(formatted(a), "http://a/b");
    EXPECT_EQ(formatted(relative), "g -- http://a/b/c/d;p?q");
    std::string allocator = pointerText(kCFAllocatorSystemDefault);
    EXPECT_EQ(debugDescription(a), "<CFURL " + pointerText(a) + " [" + allocator +
                                       "]>{string = http://a/b, encoding = 134217984, base = (null)}");
    EXPECT_EQ(debugDescription(relative), "<CFURL " + pointerText(relative) + " [" + allocator +
                                              "]>{string = g, encoding = 134217984\n\tbase = " + "<CFURL " +
                                              pointerText(CFURLGetBaseURL(relative)) + " [" + allocator +
                                              "]>{string = http://a/b/c/d;p?q, encoding = 134217984, base = (null)}}");

    std::string payload(200, 'x');
    payload.replace(payload.size() - 8, 8, "12345678");
    std::string dataText = "data:text/plain," + payload;
    auto data = url(dataText);
    EXPECT_EQ(debugDescription(data), "<CFURL " + pointerText(data) + " [" + allocator +
                                          "]>{string = " + dataText.substr(0, 120) +
                                          " ... 12345678, encoding = 134217984, " + "base = (null)}");
    EXPECT_EQ(formatted(data), dataText);
}

TEST(URLMisuse, NullAndWrongObjectsAreReportedAndGiveNeutralResults) {
    CFURLRef notURL = reinterpret_cast<CFURLRef>(CFSTR("http://h"));
    std::string reports = reportsOf([&] {
        for (CFURLRef bad : {CFURLRef(nullptr), notURL}) {
            EXPECT_EQ(CFURLGetString(bad), nullptr);
            EXPECT_EQ(CFURLGetBaseURL(bad), nullptr);
            EXPECT_EQ(CFURLCopyAbsoluteURL(bad), nullptr);
            EXPECT_EQ(CFURLCopyScheme(bad), nullptr);
            EXPECT_EQ(CFURLCopyHostName(bad), nullptr);
            EXPECT_EQ(CFURLGetPortNumber(bad), -1);
            EXPECT_EQ(CFURLCopyPath(bad), nullptr);
            EXPECT_FALSE(CFURLHasDirectoryPath(bad));
            EXPECT_EQ(CFURLCopyLastPathComponent(bad), nullptr);
            EXPECT_EQ(CFURLCopyPathExtension(bad), nullptr);
        }
        EXPECT_EQ(CFURLCreateWithString(nullptr, CFSTR("g"), notURL), nullptr);
        EXPECT_EQ(CFURLCreateWithString(nullptr, reinterpret_cast<CFStringRef>(kCFNull), nullptr), nullptr);
        EXPECT_EQ(CFURLCopyQueryString(url("http://h/?q"), reinterpret_cast<CFStringRef>(kCFNull)), nullptr);
    });
    EXPECT_EQ(lineCount(reports), 23);
    EXPECT_EQ(occurrences(reports, "CFURL: CFURLCopyPath(): NULL is not a URL"), 1);
    EXPECT_EQ(occurrences(reports, "CFURL: CFURLCopyPath(): the argument is not a URL"), 1);
}
