#include "XmlTextGuard.h"

#include <cstring>

namespace
{
using Chars = juce::String::CharPointerType;

// The parser's own set of name characters.
bool isNameChar (juce::juce_wchar c)
{
    if (c < 128)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
               || c == ':' || c == '.';

    return c >= 160 && juce::CharacterFunctions::isLetterOrDigit (c);
}

bool isDecimalDigit (juce::juce_wchar c)
{
    return c >= '0' && c <= '9';
}

bool isHexDigit (juce::juce_wchar c)
{
    return juce::CharacterFunctions::getHexDigitValue (c) >= 0;
}

bool startsWith (Chars p, const char* ascii)
{
    for (; *ascii != 0; ++ascii, ++p)
        if (*p != (juce::juce_wchar) *ascii)
            return false;

    return true;
}

// Moves past the next occurrence of the terminator; false when there is none.
bool skipPast (Chars& p, const char* terminator)
{
    const auto index = p.indexOf (juce::CharPointer_ASCII (terminator));
    if (index < 0)
        return false;

    p += index + (int) std::strlen (terminator);
    return true;
}

int skipWhile (Chars& p, bool (*belongs) (juce::juce_wchar))
{
    int count = 0;
    for (; belongs (*p); ++p)
        ++count;

    return count;
}

// A reference in a form that the parser reads up to its own ";" and no further: "&name;",
// "&#digits;" or "&#xhex;". With anything else the parser runs on to the next ";" wherever
// it is, past quotes and tags, and even parses an unknown name that starts with "<" as markup.
bool skipReference (Chars& p)
{
    ++p;

    if (*p != '#')
    {
        if (skipWhile (p, isNameChar) == 0 || *p != ';')
            return false;
    }
    else if (*++p == 'x' || *p == 'X')
    {
        ++p;
        const auto digits = skipWhile (p, isHexDigit);
        if (digits < 1 || digits > 8 || *p != ';')
            return false;
    }
    else
    {
        const auto digits = skipWhile (p, isDecimalDigit);
        if (digits < 1 || digits > 12 || *p != ';')
            return false;
    }

    ++p;
    return true;
}

// From the first character of a start tag's name to past its ">" or "/>"; nothing but
// attributes with quoted values in between.
bool skipStartTag (Chars& p, bool& isEmptyElement)
{
    skipWhile (p, isNameChar);

    for (;;)
    {
        p.incrementToEndOfWhitespace();

        if (*p == '/' && p[1] == '>')
        {
            p += 2;
            isEmptyElement = true;
            return true;
        }

        if (*p == '>')
        {
            ++p;
            isEmptyElement = false;
            return true;
        }

        if (skipWhile (p, isNameChar) == 0)
            return false;

        p.incrementToEndOfWhitespace();
        if (*p != '=')
            return false;

        ++p;
        p.incrementToEndOfWhitespace();

        const auto quote = *p;
        if (quote != '"' && quote != '\'')
            return false;

        for (++p; *p != quote;)
        {
            if (*p == 0)
                return false;

            if (*p == '&')
            {
                if (! skipReference (p))
                    return false;
            }
            else
            {
                ++p;
            }
        }

        ++p;
    }
}
} // namespace

bool isXmlTextSafeToParse (const juce::String& text, int maxDepth)
{
    // Read up to the end of the root element, the last thing the parser reads.
    int depth = 0;

    for (auto p = text.getCharPointer();;)
    {
        const auto c = *p;

        if (c == 0)
            return false;

        if (c != '<')
        {
            // Before the root only white space; inside it any text, with proper references.
            if (depth == 0 && ! p.isWhitespace())
                return false;

            if (c == '&')
            {
                if (! skipReference (p))
                    return false;
            }
            else
            {
                ++p;
            }

            continue;
        }

        if (startsWith (p, "<!--"))
        {
            p += 4;
            if (! skipPast (p, "-->"))
                return false;
            continue;
        }

        if (p[1] == '?')
        {
            // Inside the root the parser can't read an instruction with text after it: it
            // skips it, finds text, steps back before it and does the same for ever. The
            // plug-in writes none there, so none is let in.
            if (depth > 0)
                return false;

            p += 2;
            if (! skipPast (p, "?>"))
                return false;
            continue;
        }

        if (depth > 0 && startsWith (p, "<![CDATA["))
        {
            p += 9;
            if (! skipPast (p, "]]>"))
                return false;
            continue;
        }

        if (depth > 0 && p[1] == '/')
        {
            // The parser matches no names: any end tag closes the innermost element, and
            // one without its ">" ends the reading altogether.
            if (! skipPast (p, ">") || --depth == 0)
                return true;
            continue;
        }

        // Only a start tag is left. "<!DOCTYPE" and every other declaration end here.
        ++p;
        if (! isNameChar (*p))
            return false;

        bool isEmptyElement = false;
        if (! skipStartTag (p, isEmptyElement) || depth + 1 > maxDepth)
            return false;

        if (! isEmptyElement)
            ++depth;
        else if (depth == 0)
            return true;
    }
}
