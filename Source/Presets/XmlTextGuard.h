#pragma once

#include <juce_core/juce_core.h>

// Deeper than anything the plug-in writes (a preset is two levels deep, a state with a
// stored A/B slot four) and far too shallow for the framework's recursive parser to come
// near the end of the stack.
inline constexpr int maxXmlNestingDepth = 16;

// Whether juce::XmlDocument may be given this text: true only when it holds no document
// type declaration (its entities can name any file, or expand without bound), no
// processing instruction inside the root element (which can send the parser round in
// circles) and no element nested deeper than maxDepth. The scan is flat, so a hostile
// text can't exhaust the stack here either. Where the parser would read a text
// differently from plain XML (a stray "&", markup inside a tag, an unquoted attribute)
// the text is refused; all that the plug-in writes passes.
bool isXmlTextSafeToParse (const juce::String& text, int maxDepth = maxXmlNestingDepth);
