/*
 * Implements foundation-layer bundles on top of the TavrelBundle functions. CFBundleCreate turns
 * the URL into a path, opens the code bundle and reads the string pairs of Info.plist into a
 * dictionary with a small text scan. The resulting object owns the code bundle, the URL and the
 * dictionary until it is destroyed. The remaining calls cast the handle back to that object,
 * answer null or false when the cast fails, and otherwise read a field or pass the request to the
 * code bundle.
 */
#include "platform/corefoundation/CFBundle.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/bundle/Bundle.h"
#include "platform/corefoundation/CFDictionary.h"
#include "platform/corefoundation/CFString.h"
#include "platform/objc/Object.h"

namespace {

// The text between `open` and `close` from `from` on; false when either is
// missing.
bool Between(const std::string& text, const std::string& open, const std::string& close, std::size_t& from,
             std::string& inner)
{
    const std::size_t start = text.find(open, from);
    if (start == std::string::npos)
        return false;
    const std::size_t end = text.find(close, start + open.size());
    if (end == std::string::npos)
        return false;
    inner = text.substr(start + open.size(), end - start - open.size());
    // The position moves past the closing tag only on success. For <key>A</key> scanned from 0,
    // inner is A and from becomes 12.
    from = end + close.size();
    return true;
}

// Replaces the five predefined XML entities in one pass. Output is not scanned again, so &amp;lt;
// becomes &lt; and not a bare less-than sign.
std::string Unescape(const std::string& text)
{
    static const std::pair<const char*, char> entities[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&amp;", '&'}};
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        bool replaced = false;
        if (text[i] == '&')
            for (const auto& entity : entities)
                if (text.compare(i, std::char_traits<char>::length(entity.first), entity.first) == 0)
                {
                    result += entity.second;
                    // The loop adds the last step itself: for the four characters of &lt; this
                    // adds 3.
                    i += std::char_traits<char>::length(entity.first) - 1;
                    replaced = true;
                    break;
                }
        // An ampersand that starts none of the listed entities is copied as it stands.
        if (!replaced)
            result += text[i];
    }
    return result;
}

// The string pairs of the information file, as a dictionary of strings.
CFDictionaryRef ReadInfo(const std::string& folder)
{
    std::vector<CFStringRef> keys, values;
    std::ifstream file(folder + "/Contents/Info.plist");
    if (file)
    {
        std::stringstream content;
        content << file.rdbuf();
        const std::string text = content.str();
        // Without a dict element, or without a readable file, the loop does not run and the
        // dictionary is made from no pairs.
        std::size_t at = text.find("<dict>");
        while (at != std::string::npos)
        {
            std::string key, value;
            std::size_t next = at;
            if (!Between(text, "<key>", "</key>", next, key))
                break;
            // The value that follows the key must be a string to be kept.
            const std::size_t valueStart = text.find('<', next);
            // The position moves past the key before its value is examined, so skipping a value
            // that is not a string continues with the next key instead of finding this one again.
            at = next;
            // The 8 is the length of the string tag. A key followed by <true/>, for instance, is
            // left out.
            if (valueStart == std::string::npos || text.compare(valueStart, 8, "<string>") != 0)
                continue;
            if (!Between(text, "<string>", "</string>", at, value))
                break;
            CFStringRef k = CFStringCreateWithCString(nullptr, Unescape(key).c_str(), kCFStringEncodingUTF8);
            CFStringRef v = CFStringCreateWithCString(nullptr, Unescape(value).c_str(), kCFStringEncodingUTF8);
            if (k != nullptr && v != nullptr)
            {
                keys.push_back(k);
                values.push_back(v);
            }
            else
            {
                CFRelease(k);
                CFRelease(v);
            }
        }
    }
    CFDictionaryRef info = CFDictionaryCreate(nullptr, reinterpret_cast<const void**>(keys.data()),
                                              reinterpret_cast<const void**>(values.data()),
                                              static_cast<CFIndex>(keys.size()), &kCFTypeDictionaryKeyCallBacks,
                                              &kCFTypeDictionaryValueCallBacks);
    // The dictionary's type callbacks retain keys and values, so the references from creating the
    // strings are dropped here.
    for (std::size_t i = 0; i < keys.size(); ++i)
    {
        CFRelease(keys[i]);
        CFRelease(values[i]);
    }
    return info;
}

} // namespace

// Holds one reference to each of its three parts and gives them up in the destructor.
struct __CFBundle : public Tavrel::Platform::CObject
{
    ~__CFBundle() override
    {
        CFRelease(info);
        CFRelease(url);
        TavrelBundleRelease(code);
    }
    TavrelBundle* code = nullptr;
    CFURLRef url = nullptr;
    CFDictionaryRef info = nullptr;
};

using Tavrel::Platform::ObjectCast;

extern "C" {

CFBundleRef CFBundleCreate(CFAllocatorRef, CFURLRef bundleURL)
{
    char path[4096];
    // A URL that cannot be written as a path into this buffer gives no bundle.
    if (!CFURLGetFileSystemRepresentation(bundleURL, true, reinterpret_cast<UInt8*>(path), sizeof(path)))
        return nullptr;
    TavrelBundle* code = TavrelBundleCreate(path);
    if (code == nullptr)
        return nullptr;
    // The object is made only once the code bundle exists, so the early returns above have nothing
    // to release.
    __CFBundle* bundle = new __CFBundle;
    bundle->code = code;
    // The caller keeps its own reference to the URL; this one belongs to the bundle.
    bundle->url = static_cast<CFURLRef>(CFRetain(bundleURL));
    // When the path is a shared object file there is no Contents folder below it, so the
    // dictionary comes out empty.
    bundle->info = ReadInfo(path);
    return bundle;
}

CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key)
{
    const __CFBundle* b = ObjectCast<__CFBundle>(bundle);
    // The value is borrowed from the dictionary, so a caller that needs it beyond the bundle's
    // life must retain it.
    return b != nullptr ? CFDictionaryGetValue(b->info, key) : nullptr;
}

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle)
{
    const __CFBundle* b = ObjectCast<__CFBundle>(bundle);
    // Hands out the bundle's own URL object with one more reference, which the caller must
    // release.
    return b != nullptr ? static_cast<CFURLRef>(CFRetain(b->url)) : nullptr;
}

Boolean CFBundleLoadExecutable(CFBundleRef bundle)
{
    const __CFBundle* b = ObjectCast<__CFBundle>(bundle);
    return b != nullptr && TavrelBundleLoadExecutable(b->code) != 0;
}

void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef name)
{
    const __CFBundle* b = ObjectCast<__CFBundle>(bundle);
    // The text is borrowed from the name and not freed here; a name that yields no text gives a
    // null function.
    const char* text = CFStringGetCStringPtr(name, kCFStringEncodingUTF8);
    return b != nullptr && text != nullptr ? TavrelBundleGetFunctionPointerForName(b->code, text) : nullptr;
}

} // extern "C"

::TavrelBundle* Tavrel::Platform::GetBundleCode(CFBundleRef bundle)
{
    const __CFBundle* b = ObjectCast<__CFBundle>(bundle);
    // No reference is added, so the caller must not release the result.
    return b != nullptr ? b->code : nullptr;
}
