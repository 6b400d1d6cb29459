#pragma once

// The Foundation classes the application layer uses: strings and arrays.
//
// NSString holds a text as UTF-8 and as UTF-16 units (AppKit's characters);
// bytes that are not UTF-8 become U+FFFD. NSArray holds objects and retains
// them. Getters of the application layer hand out arrays that belong to
// their object (not autoreleased).

#include <string>
#include <vector>

#include "platform/appkit/Geometry.h"
#include "platform/corefoundation/CFBundle.h"

class NSString : public Tavrel::Platform::CObject
{
public:
    explicit NSString(Class cls = GetNativeClass());

    static Class GetNativeClass();
    // A new string (one reference, the caller's); null gives "".
    static NSString* Create(const char* utf8);
    static NSString* CreateWithUnits(const std::u16string& units);
    // The text of a string object; "" for null or another object.
    static const char* TextOf(id object);

    const char* GetUTF8() const { return m_utf8.c_str(); }
    const std::u16string& GetUnits() const { return m_units; }
    void Assign(const char* utf8);
    void AssignUnits(const std::u16string& units);

    // Methods.
    NSString* InitWithUTF8String(const char* utf8);
    const char* UTF8String() const { return m_utf8.c_str(); }
    NSUInteger Length() const { return m_units.size(); }
    unsigned short CharacterAtIndex(NSUInteger index) const;
    bool IsEqualToString(NSString* other) const;

private:
    std::string m_utf8;
    std::u16string m_units;
};

class NSArray : public Tavrel::Platform::CObject
{
public:
    explicit NSArray(Class cls = GetNativeClass());
    ~NSArray() override;

    static Class GetNativeClass();
    // A new array (one reference) holding the objects (each retained).
    static NSArray* Create(const std::vector<id>& objects);

    void Assign(const std::vector<id>& objects);
    const std::vector<id>& GetObjects() const { return m_objects; }

    // Methods.
    NSUInteger Count() const { return m_objects.size(); }
    id ObjectAtIndex(NSUInteger index) const;
    // The first object equal to it (strings: the same characters; other
    // objects: the same object).
    NSUInteger IndexOfObject(id object) const;

protected:
    std::vector<id> m_objects;
};

// An array that grows: addObject: retains, removeAllObjects releases.
class NSMutableArray : public NSArray
{
public:
    explicit NSMutableArray(Class cls = GetNativeClass());

    static Class GetNativeClass();

    // Methods.
    NSMutableArray* InitWithCapacity(NSUInteger capacity);
    void AddObject(id object);
    void RemoveAllObjects();
};

// Immutable bytes.
class NSData : public Tavrel::Platform::CObject
{
public:
    explicit NSData(Class cls = GetNativeClass());

    static Class GetNativeClass();
    // New data (one reference, the caller's) holding a copy of the bytes.
    static NSData* Create(const void* bytes, NSUInteger length);

    // Methods.
    NSData* InitWithBytesLength(const void* bytes, NSUInteger length);
    // Null for no bytes.
    const void* Bytes() const { return m_bytes.empty() ? nullptr : m_bytes.data(); }
    NSUInteger Length() const { return m_bytes.size(); }

private:
    std::vector<unsigned char> m_bytes;
};

// A bundle of code (platform/corefoundation/CFBundle.h) as the application
// layer sees it: made for a path, it answers the classes its code makes
// (classNamed: loads the code first, then looks the class up by name in the
// run time, where the code registered it).
class NSBundle : public Tavrel::Platform::CObject
{
public:
    explicit NSBundle(Class cls = GetNativeClass());
    ~NSBundle() override;

    static Class GetNativeClass();
    // A new bundle (one reference), or null when there is none at the path.
    static NSBundle* Create(const char* path);

    // Methods. bundleWithPath: (a class method) answers an autoreleased
    // bundle, or nil.
    Class ClassNamed(NSString* name);
    bool Load();

private:
    struct __CFBundle* m_bundle = nullptr;
};

// NSNotFound.
const NSUInteger NSNotFound = static_cast<NSUInteger>(-1) >> 1;
