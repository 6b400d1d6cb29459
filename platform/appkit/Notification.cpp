/*
 * Delivers named notifications to registered observers and implements the objects that carry
 * notifications and tracking areas. A post selects the matching observations by serial number
 * first, then looks each one up again just before calling it, so handlers may add and remove
 * observations while the post runs. Names are compared as text, and a nil name or object acts as a
 * wildcard in registration and removal. Observers, senders and tracking area owners are not
 * retained here, so whoever registers them has to keep them alive or remove them in time.
 */
#include <algorithm>
#include <cstring>

#include "platform/appkit/AppKit.h"

using namespace Tavrel::Platform;

// Created during static initialisation, possibly before the string class has been registered;
// NSString::Create builds the class on demand, so the order does not matter. Its one reference is
// never released.
NSString* const NSViewFrameDidChangeNotification = NSString::Create("NSViewFrameDidChangeNotification");

// ---------------------------------------------------------------------------
// NSNotification

NSNotification::NSNotification(Class cls) : CObject(cls) {}

NSNotification::~NSNotification()
{
    // Only the name is released, because Create takes no reference to the object.
    if (m_name != nullptr)
        m_name->Release();
}

Class NSNotification::GetNativeClass()
{
    static Class cls = BuildClass();
    return cls;
}

Class NSNotification::BuildClass()
{
    Class cls = AllocateNativeClass<NSNotification>("NSNotification", GetRootClass());
    AddMethod<&NSNotification::Name>(cls, "name");
    AddMethod<&NSNotification::Object>(cls, "object");
    objc_registerClassPair(cls);
    return cls;
}

NSNotification* NSNotification::Create(NSString* name, id object)
{
    NSNotification* notification = new NSNotification;
    // Copies the text into a string of its own, so a caller may change or release its name
    // afterwards. A nil name becomes "".
    notification->m_name = NSString::Create(NSString::TextOf(name));
    // Not retained: the sender has to outlive the notification, also where a handler keeps the
    // notification for later.
    notification->m_object = object;
    return notification;
}

// ---------------------------------------------------------------------------
// NSNotificationCenter

namespace {

id DefaultCenter(id, SEL) { return NSNotificationCenter::GetDefault(); }

} // namespace

NSNotificationCenter::NSNotificationCenter(Class cls) : CObject(cls) {}

Class NSNotificationCenter::GetNativeClass()
{
    static Class cls = BuildClass();
    return cls;
}

Class NSNotificationCenter::BuildClass()
{
    Class cls = AllocateNativeClass<NSNotificationCenter>("NSNotificationCenter", GetRootClass());
    AddMethod<&NSNotificationCenter::AddObserver>(cls, "addObserver:selector:name:object:");
    AddMethod<&NSNotificationCenter::RemoveObserver>(cls, "removeObserver:");
    AddMethod<&NSNotificationCenter::RemoveObserverNameObject>(cls, "removeObserver:name:object:");
    AddMethod<&NSNotificationCenter::PostNotification>(cls, "postNotification:");
    AddMethod<&NSNotificationCenter::PostNotificationName>(cls, "postNotificationName:object:");
    AddMethod(object_getClass(cls), "defaultCenter", &DefaultCenter);
    objc_registerClassPair(cls);
    return cls;
}

NSNotificationCenter* NSNotificationCenter::GetDefault()
{
    // Lives as long as the process.
    static NSNotificationCenter* center = new NSNotificationCenter;
    return center;
}

int NSNotificationCenter::CountObservations(id observer, const char* name) const
{
    int count = 0;
    for (const CObservation& observation : m_observations)
    {
        // A null name counts every observation of the observer. With a name given, those made for
        // any name are left out: an observer registered once for "A" and once for all names counts
        // 2 for null but 1 for "A".
        if (observation.observer == observer && (name == nullptr || (!observation.anyName && observation.name == name)))
            ++count;
    }
    return count;
}

void NSNotificationCenter::ForgetObserver(id observer) { RemoveObserver(observer); }

void NSNotificationCenter::AddObserver(id observer, SEL selector, NSString* name, id object)
{
    if (observer == nullptr || selector == nullptr)
        return;
    // Registering the same observer twice adds two entries, and a post then calls it twice. The
    // increasing serial identifies an entry even after others have been erased. The flag keeps a
    // nil name, which means every name, apart from the empty name "".
    m_observations.push_back(CObservation{++m_lastSerial, observer, selector,
                                          name != nullptr ? NSString::TextOf(name) : "", name == nullptr, object});
}

void NSNotificationCenter::RemoveObserver(id observer) { RemoveObserverNameObject(observer, nullptr, nullptr); }

void NSNotificationCenter::RemoveObserverNameObject(id observer, NSString* name, id object)
{
    if (observer == nullptr)
        return;
    const char* text = name != nullptr ? NSString::TextOf(name) : nullptr;
    m_observations.erase(std::remove_if(m_observations.begin(), m_observations.end(),
                                        [&](const CObservation& observation) {
                                            // Each nil argument widens the removal, but a given
                                            // one matches exactly. Removing for "A" leaves the
                                            // observer's any-name entry in place, and removing for
                                            // a sender leaves an entry made for all senders.
                                            return observation.observer == observer
                                                   && (text == nullptr || (!observation.anyName && observation.name == text))
                                                   && (object == nullptr || observation.object == object);
                                        }),
                         m_observations.end());
}

void NSNotificationCenter::PostNotification(NSNotification* notification)
{
    if (notification == nullptr)
        return;
    // Asked by message, so a subclass that overrides name or object is respected. The text is
    // copied because TextOf only lends a pointer into the string.
    const std::string name = NSString::TextOf(Send<NSString*>(notification, "name"));
    id object = Send<id>(notification, "object");
    // The observations as they are now; each is called only while it is
    // still registered.
    std::vector<unsigned long> serials;
    for (const CObservation& observation : m_observations)
    {
        // An entry without an object hears every sender; one with an object hears only posts
        // carrying that same object.
        if ((observation.anyName || observation.name == name)
            && (observation.object == nullptr || observation.object == object))
            serials.push_back(observation.serial);
    }
    // Keeps the notification alive until the last observer has been called, even if a handler
    // releases it.
    notification->Retain();
    for (unsigned long serial : serials)
    {
        // Searched anew for each call, since a handler may have changed the list and moved its
        // entries. With serials 1, 2 and 3, if the handler of 1 removes 2, then 2 is skipped and 3
        // still runs; an observer added meanwhile waits for the next post.
        auto found = std::find_if(m_observations.begin(), m_observations.end(),
                                  [serial](const CObservation& observation) { return observation.serial == serial; });
        if (found == m_observations.end())
            continue;
        // Copied out before the call, because the handler may change the list and leave `found`
        // dangling.
        const id observer = found->observer;
        const SEL selector = found->selector;
        Send<void>(observer, selector, static_cast<id>(notification));
    }
    notification->Release();
}

void NSNotificationCenter::PostNotificationName(NSString* name, id object)
{
    NSNotification* notification = NSNotification::Create(name, object);
    PostNotification(notification);
    // Gives back the reference from Create. A handler that wants the notification after the post
    // must retain it.
    notification->Release();
}

// ---------------------------------------------------------------------------
// NSTrackingArea

NSTrackingArea::NSTrackingArea(Class cls) : CObject(cls) {}

NSTrackingArea::~NSTrackingArea()
{
    // The owner is not released, matching InitWithRect, which retains only the user info.
    if (m_userInfo != nullptr)
        m_userInfo->Release();
}

Class NSTrackingArea::GetNativeClass()
{
    static Class cls = BuildClass();
    return cls;
}

Class NSTrackingArea::BuildClass()
{
    Class cls = AllocateNativeClass<NSTrackingArea>("NSTrackingArea", GetRootClass());
    AddMethod<&NSTrackingArea::InitWithRect>(cls, "initWithRect:options:owner:userInfo:");
    AddMethod<&NSTrackingArea::Rect>(cls, "rect");
    AddMethod<&NSTrackingArea::Options>(cls, "options");
    AddMethod<&NSTrackingArea::Owner>(cls, "owner");
    AddMethod<&NSTrackingArea::UserInfo>(cls, "userInfo");
    objc_registerClassPair(cls);
    return cls;
}

NSTrackingArea* NSTrackingArea::InitWithRect(NSRect rect, NSUInteger options, id owner, id userInfo)
{
    m_rect = rect;
    m_options = options;
    m_owner = owner;
    // The new user info is retained before the old is released, so initialising again with the
    // same object cannot destroy it in between.
    if (userInfo != nullptr)
        userInfo->Retain();
    if (m_userInfo != nullptr)
        m_userInfo->Release();
    m_userInfo = userInfo;
    return this;
}

void NSTrackingArea::SetView(NSView* view) { m_view = view; }

// Registers these classes during static initialisation, so they can be found by name before C++
// code first uses them.
static const bool s_notificationClassesMade = NSNotification::GetNativeClass() != nullptr
                                              && NSNotificationCenter::GetNativeClass() != nullptr
                                              && NSTrackingArea::GetNativeClass() != nullptr;
