#pragma once

// The general pasteboard: one per process, in this shared library, so that
// the host program and every plug-in it loads see the same clipboard.
//
// A pasteboard holds a list of type names (in the order they were declared)
// and, for each type, the data stored under it (a type may be declared
// before it has data).
// - declareTypes:owner: replaces the types by the given ones (nil: none),
//   drops all data and increases the change count, which it answers;
//   clearContents is declareTypes:nil owner:nil.
// - addTypes:owner: appends the types not declared yet (their data stays)
//   and answers the change count, unchanged.
// - setData:forType: stores the data (retained) under a declared type;
//   NO for a type that is not declared or no type. setString:forType:
//   stores the text's UTF-8 bytes the same way.
// - types: the declared types as an array that belongs to the pasteboard;
//   a new array replaces it at every change, so an array retained by a
//   caller stays as it was when asked for. dataForType: the data of the
//   type, nil when the type holds none; stringForType: that data as a
//   string. All three are autoreleased: callers hold a pool.
// - changeCount.
// Owners are not used.
//
// Every operation takes the pasteboard's lock, so any thread may use it.

#include <mutex>
#include <vector>

#include "platform/appkit/Foundation.h"

class NSPasteboard : public Tavrel::Platform::CObject
{
public:
    explicit NSPasteboard(Class cls = GetNativeClass());
    ~NSPasteboard() override;

    static Class GetNativeClass();
    // The one general pasteboard (lives as long as the process).
    static NSPasteboard* GetGeneral();

    // Methods.
    NSInteger DeclareTypesOwner(NSArray* types, id owner);
    NSInteger AddTypesOwner(NSArray* types, id owner);
    NSInteger ClearContents();
    NSArray* Types() const;
    bool SetDataForType(NSData* data, NSString* type);
    NSData* DataForType(NSString* type) const;
    bool SetStringForType(NSString* text, NSString* type);
    NSString* StringForType(NSString* type) const;
    NSInteger ChangeCount() const;

private:
    struct CEntry
    {
        NSString* type; // retained
        NSData* data;   // retained, or null
    };
    // Called with the lock held.
    long Find(NSString* type) const;
    void Append(NSString* type);
    void RemoveAll();
    void RebuildTypes();

    mutable std::recursive_mutex m_mutex;
    std::vector<CEntry> m_entries;
    NSArray* m_types; // retained
    NSInteger m_changeCount = 0;
};

// The type of plain text.
extern NSString* const NSStringPboardType;
