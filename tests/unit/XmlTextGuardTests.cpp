// The check that XML text passes before the framework's parser reads it: what it refuses,
// and that its count of nesting is the parser's own.
#include <gtest/gtest.h>

#include "Presets/XmlTextGuard.h"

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
    { "markup in processing instructions", "<?pi <a><b>?><R><?pi <c>?></R>", true },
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

// Random documents of the syntax the scan must read as the parser does.
struct RandomDocument
{
    juce::Random random;
    juce::String text;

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
        text << pick ({ "", " ", "\r\n", "<!-- <a><b> -->", "<?pi <a>?>", "<![CDATA[<a><b>]]>", "text &amp; &#169; &name; >",
                        "<!---->" });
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
        text = pick ({ "", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n", "<!-- <R> -->\n" });
        element (1);
        return text;
    }
};
} // namespace

// For every document the parser reads, the scan counts exactly its depth.
TEST (XmlTextGuard, CountsNestingAsTheParserDoes)
{
    RandomDocument documents;
    for (int seed = 1; seed <= 2000; ++seed)
    {
        const auto text = documents.make (seed);
        SCOPED_TRACE (text);
        const auto xml = juce::parseXML (text);
        ASSERT_NE (xml, nullptr);
        const auto depth = parsedDepth (*xml);
        EXPECT_TRUE (isXmlTextSafeToParse (text, depth));
        EXPECT_FALSE (isXmlTextSafeToParse (text, depth - 1));
    }
}
