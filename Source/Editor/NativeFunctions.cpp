/*
 * Carries out the calls that the page makes into the processor and editor, and returns each answer
 * as a juce::var. The setters act only when an argument came and then read the state back from the
 * processor, so a call without arguments serves as a query. Numbers from the page pass through
 * integerArgument before they are used as a percent or a slot.
 */
#include "NativeFunctions.h"

#include "../Processor/VindrelProcessor.h"
#include "EditorSize.h"
#include "PresetFunctions.h"

#include <cmath>
#include <limits>

namespace
{
// The report's target must be a full path; a relative one would land wherever the host
// happens to run. On Linux only a leading "/" counts: JUCE would also expand "~".
bool isReportPath (const juce::String& path)
{
   #if JUCE_WINDOWS
    return juce::File::isAbsolutePath (path);
   #else
    return path.startsWithChar ('/');
   #endif
}

// The framework's integer conversion, kept defined for numbers that no int holds: a page may
// send 1e300, and a NaN or an infinity counts as no number at all.
int integerArgument (const juce::var& value)
{
    // Doubles and 64-bit values can exceed int, so they are clamped first: 1e300 becomes
    // 2147483647, and 2.7 truncates to 2. Other kinds, such as strings and booleans, take the
    // var's own conversion at the end.
    if (value.isDouble() || value.isInt64())
    {
        const double number = value;
        if (! std::isfinite (number))
            return 0;
        return static_cast<int> (juce::jlimit (static_cast<double> (std::numeric_limits<int>::min()),
                                               static_cast<double> (std::numeric_limits<int>::max()), number));
    }
    return static_cast<int> (value);
}
} // namespace

juce::var floatsToVar (const std::vector<float>& values)
{
    juce::Array<juce::var> out;
    out.ensureStorageAllocated (static_cast<int> (values.size()));
    // JSON has no NaN or infinity, so such values go out as -120. Replacing them, not skipping
    // them, keeps every later value at its index.
    for (const float v : values)
        out.add (std::isfinite (v) ? static_cast<double> (v) : -120.0);
    return out;
}

juce::String accountPageAddress()
{
    return VINDREL_ACCOUNT_URL;
}

namespace native
{
juce::var getFrame (VindrelProcessor& processor)
{
    // The object is reference counted: the var built at the return takes ownership, and the last
    // var to let go deletes it.
    auto* frame = new juce::DynamicObject();
    frame->setProperty ("input", static_cast<double> (processor.getInputLevelDb()));
    frame->setProperty ("output", static_cast<double> (processor.getOutputLevelDb()));
    frame->setProperty ("step", processor.getCurrentStep());
    frame->setProperty ("lfo1", static_cast<double> (processor.getLfo1Value()));
    frame->setProperty ("lfo2", static_cast<double> (processor.getLfo2Value()));
    frame->setProperty ("spectrum", floatsToVar (processor.getSpectrum()));
    frame->setProperty ("curve1", floatsToVar (processor.getFilterResponse (0)));
    frame->setProperty ("curve2", floatsToVar (processor.getFilterResponse (1)));
    return juce::var (frame);
}

juce::var reportView (const juce::Array<juce::var>& args)
{
    const auto target = juce::SystemStats::getEnvironmentVariable ("VINDREL_VIEW_REPORT", {});
    // With the variable unset, target is empty and nothing is written. The two false flags select
    // UTF-8 without a byte order mark.
    if (target.isNotEmpty() && ! args.isEmpty() && isReportPath (target))
        juce::File (target).replaceWithText (args.getFirst().toString(), false, false, "\r\n");
    return true;
}

juce::var setUIScale (VindrelProcessor& processor, juce::Component& editor, const juce::Array<juce::var>& args)
{
    if (! args.isEmpty())
    {
        processor.setUiScalePercent (integerArgument (args.getFirst()));
        // Uses the percent read back from the processor, not the page's argument, so window and
        // stored setting agree. A stored 150 gives 2040 x 1440.
        setSizeForZoom (editor, processor.getUiScalePercent());
    }
    return processor.getUiScalePercent();
}

juce::var abSetSlot (VindrelProcessor& processor, const juce::Array<juce::var>& args)
{
    // Out-of-range slots go to the nearest one: 7 selects 1, -3 selects 0.
    if (! args.isEmpty())
        processor.selectAbSlot (juce::jlimit (0, 1, integerArgument (args.getFirst())));

    // Built after the switch, so slot and presets describe the state it left.
    auto* answer = new juce::DynamicObject();
    answer->setProperty ("slot", processor.getCurrentAbSlot());
    answer->setProperty ("presets", presetsState (processor));
    return juce::var (answer);
}

juce::var setUpdateCheck (VindrelProcessor& processor, const juce::Array<juce::var>& args)
{
    if (! args.isEmpty())
        processor.setUpdateCheckEnabled (static_cast<bool> (args.getFirst()));
    return processor.isUpdateCheckEnabled();
}

juce::var openAccountPage()
{
    juce::URL (accountPageAddress()).launchInDefaultBrowser();
    return true;
}
} // namespace native
