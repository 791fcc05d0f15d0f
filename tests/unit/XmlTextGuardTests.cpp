// The check that XML text passes before the framework's parser reads it: what it refuses,
// and that its count of nesting is the parser's own.
#include <gtest/gtest.h>

#include "Presets/XmlTextGuard.h"

#include <chrono>
#include <future>
#include <optional>
#include <thread>

namespace
{
juce::String nested (int levels)
{
    return juce::String::repeatedString ("<a>", levels) + juce::String::repeatedString ("</a>", levels);
}

struct GuardCase
{
    const char* label;
    const char* text;
    bool safe;
};

const GuardCase guardCases[] = {
    { "a bare root", "<R/>", true },
    { "declaration, CR LF and indentation",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<R>\r\n  <P id=\"a\" value=\"1\"/>\r\n</R>\r\n", true },
    { "one line, as a state", "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <R a=\"1\"><P id=\"a\" value=\"1\"/></R>", true },
    { "markup in quoted values", "<R a=\"<b><c>\" b='/>' c=\"'>\" d='\"<'/>", true },
    { "markup in a comment", "<!-- <a> --><R><!-- <a><b><!DOCTYPE x> --></R>", true },
    { "markup in CDATA", "<R><![CDATA[<a><b>]]></R>", true },
    { "markup in processing instructions before the root", "<?pi <a><b>?><?x?>\n<R/>", true },
    { "text and references", "<R>a &amp; b &#60; &#x3C; &name; > c</R>", true },
    { "references in values", "<R a=\"&quot;&lt;&#1;&#123456789012;&#xABCDEF01;&AMP;\"/>", true },
    { "white space around the equals sign", "<R a = \"1\"\r\n\tb\t=\t'2'/>", true },
    { "end tags that name another element", "<R><a></b></c>", true },
    { "nothing after the root is read", "<R/><!DOCTYPE x><<<&", true },
    { "an end tag without its >, where the parser stops", "<R><a></a", true },

    { "empty", "", false },
    { "white space only", " \r\n", false },
    { "text before the root", "x<R/>", false },
    { "a document type", "<!DOCTYPE R><R/>", false },
    { "a document type after a comment", "<!-- c --><!DOCTYPE R [<!ENTITY e \"v\">]><R>&e;</R>", false },
    { "a declaration inside", "<R><!ENTITY e \"v\"></R>", false },
    { "CDATA before the root", "<![CDATA[x]]><R/>", false },
    { "an end tag before the root", "</R><R/>", false },
    { "an unterminated comment", "<R><!-- </R>", false },
    { "an unterminated CDATA section", "<R><![CDATA[ </R>", false },
    { "an unterminated processing instruction", "<?x <R/>", false },
    // The parser never returns from an instruction followed by text inside the root.
    { "a processing instruction and text inside the root",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><VINDREL><PARAM id=\"f1_cutoff\" value=\"500.0\"/><?x?>y</VINDREL>", false },
    { "a processing instruction and white space then text", "<R><a/><?x?> \r\n y</R>", false },
    { "a processing instruction before an element", "<R><?pi <c>?><a/></R>", false },
    { "a processing instruction deeper in", "<R><a>text<?x?></a></R>", false },
    { "an unclosed root", "<R><a/>", false },
    { "an unquoted value", "<R a=b/>", false },
    { "an attribute without a value", "<R a/>", false },
    { "markup inside a tag", "<R <!-- c --> a=\"1\"/>", false },
    { "an unterminated quote", "<R a=\"1/>", false },
    { "space after <", "< R/>", false },
    { "a reference without ;", "<R a=\"&amp\"/>", false },
    { "a stray & in text", "<R>a & b</R>", false },
    { "a reference the parser reads as markup", "<R>&<a><b>;</R>", false },
    { "a reference running past the quote", "<R a=\"&x\"><!-- ;\"><a><a> --></R>", false },
    { "a decimal reference too long", "<R a=\"&#1234567890123;\"/>", false },
    { "a hexadecimal reference too long", "<R a=\"&#x123456789;\"/>", false },
    { "a decimal reference with a letter", "<R a=\"&#12a;\"/>", false },
    { "a reference without digits", "<R a=\"&#;\"/>", false },
};
} // namespace

TEST (XmlTextGuard, Syntax)
{
    for (const auto& c : guardCases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_EQ (isXmlTextSafeToParse (c.text), c.safe);
    }
}

// The parser takes an unknown reference that starts with "<" for markup: the reason a
// reference must be one that ends at its own ";".
TEST (XmlTextGuard, TheParserReadsAStrayReferenceAsMarkup)
{
    const auto xml = juce::parseXML ("<R>&<a><b/></a>;</R>");
    ASSERT_NE (xml, nullptr);
    ASSERT_NE (xml->getChildByName ("a"), nullptr);
    EXPECT_NE (xml->getChildByName ("a")->getChildByName ("b"), nullptr);
}

TEST (XmlTextGuard, NestingUpToTheBound)
{
    for (const int bound : { 1, 2, 4, maxXmlNestingDepth })
    {
        SCOPED_TRACE (bound);
        EXPECT_TRUE (isXmlTextSafeToParse (nested (bound), bound));
        EXPECT_FALSE (isXmlTextSafeToParse (nested (bound + 1), bound));
        // An empty element is a level too.
        EXPECT_FALSE (isXmlTextSafeToParse (nested (bound).replaceFirstOccurrenceOf ("</a>", "<e/></a>"), bound));
        // Siblings are no deeper.
        EXPECT_TRUE (isXmlTextSafeToParse ("<R>" + juce::String::repeatedString (nested (bound - 1), 50) + "</R>", bound));
    }

    EXPECT_FALSE (isXmlTextSafeToParse ("<R>" + nested (100000) + "</R>"));
    EXPECT_TRUE (isXmlTextSafeToParse ("<R>" + juce::String::repeatedString ("<P id=\"x\" value=\"1\"/>", 100000) + "</R>"));
}

namespace
{
int parsedDepth (const juce::XmlElement& e)
{
    int deepest = 0;
    for (const auto* child : e.getChildIterator())
        if (! child->isTextElement())
            deepest = std::max (deepest, parsedDepth (*child));
    return 1 + deepest;
}

// The parser on a thread of its own, given a time: a parser that never returns shows as a
// failure of the test, not as a hung test. nullopt when the time ran out.
std::optional<std::unique_ptr<juce::XmlElement>> parseWithin (const juce::String& text, std::chrono::seconds limit)
{
    auto result = std::make_shared<std::promise<std::unique_ptr<juce::XmlElement>>>();
    auto parsed = result->get_future();
    std::thread ([result, text] { result->set_value (juce::parseXML (text)); }).detach();

    if (parsed.wait_for (limit) != std::future_status::ready)
        return std::nullopt;

    return parsed.get();
}

// Random documents of the syntax the scan must read as the parser does. Some hold a
// processing instruction inside the root, at times with text right after it.
struct RandomDocument
{
    juce::Random random;
    juce::String text;
    bool instructionInside = false;

    const char* pick (std::initializer_list<const char*> options)
    {
        return options.begin()[random.nextInt ((int) options.size())];
    }

    void attributes()
    {
        for (int n = random.nextInt (3); --n >= 0;)
            text << pick ({ " ", "\r\n  ", "\t" }) << pick ({ "id", "value", "a:b", "x.y-z_" }) << pick ({ "=", " = " })
                 << pick ({ "\"1\"", "'2'", "\"<a><b>\"", "'/>'", "\"'>\"", "'\"<'", "\"&amp;&lt;&#60;&#x3E;\"", "\"\"" });
    }

    void misc()
    {
        text << pick ({ "", " ", "\r\n", "<!-- <a><b> -->", "<![CDATA[<a><b>]]>", "text &amp; &#169; &name; >", "<!---->" });

        if (random.nextInt (40) == 0)
        {
            instructionInside = true;
            text << pick ({ "<?pi <a>?>", "<?x?>" }) << pick ({ "", "y", " \r\n text", "<!-- c -->" });
        }
    }

    void element (int depth)
    {
        text << "<" << pick ({ "a", "PARAM", "x-1", "n:s" });
        attributes();
        if (depth > 7 || random.nextInt (4) == 0)
        {
            text << pick ({ "/>", " />" });
            return;
        }

        text << ">";
        for (int n = random.nextInt (4); --n >= 0;)
        {
            misc();
            element (depth + 1);
        }
        misc();
        text << pick ({ "</a>", "</PARAM >", "</other>" });
    }

    juce::String make (int seed)
    {
        random.setSeed (seed);
        instructionInside = false;
        text = pick ({ "", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n", "<!-- <R> -->\n" });
        element (1);
        return text;
    }
};
} // namespace

// Every document the scan lets through, the parser reads in good time, and the scan counts
// exactly its depth; only those with an instruction inside the root are kept out.
TEST (XmlTextGuard, CountsNestingAsTheParserDoes)
{
    RandomDocument documents;
    int withInstructions = 0;
    for (int seed = 1; seed <= 2000; ++seed)
    {
        const auto text = documents.make (seed);
        SCOPED_TRACE (text);
        const auto accepted = isXmlTextSafeToParse (text, 1000);
        EXPECT_EQ (accepted, ! documents.instructionInside);
        withInstructions += documents.instructionInside ? 1 : 0;
        if (! accepted)
            continue;

        const auto xml = parseWithin (text, std::chrono::seconds (5));
        ASSERT_TRUE (xml.has_value()) << "the parser did not return";
        ASSERT_NE (*xml, nullptr);
        const auto depth = parsedDepth (**xml);
        EXPECT_TRUE (isXmlTextSafeToParse (text, depth));
        EXPECT_FALSE (isXmlTextSafeToParse (text, depth - 1));
    }
    EXPECT_GT (withInstructions, 100) << "the documents hold instructions inside the root";
}
