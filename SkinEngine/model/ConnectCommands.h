#pragma once

// Deferred connections of the model elements. An element may name objects
// that are declared further down, published by the host or made by a
// collection, so it queues one command per reference; the end of the model
// element runs them when every object is in the dictionary. A command looks
// its id up as interface I (the typed lookup logs why nothing came back) and
// hands what it found to a member of the waiting object. The texts are
// copied; neither the target nor the object found is owned.

#include "SkinEngine/reader/ObjectsDictionary.h"
#include "foundation/core/CharString.h"
#include "foundation/core/Command.h"

namespace Tavrel {
namespace AppEngine {

typedef Core::TIReturnCommand<bool> IBuildCommand;

// Calls a member taking a pointer to I.
template <class T, class I>
class TConnectCommand : public virtual IBuildCommand
{
public:
    typedef void (T::*Member)(I*);

    TConnectCommand(const IConstSkinDynamicObjectsDictionary& dictionary, T* target, Member member, const char* id)
        : m_dictionary(dictionary), m_target(target), m_member(member), m_id(id)
    {
    }

    bool Execute() override
    {
        I* object = GetDictionaryObject<I>(m_dictionary, m_id.GetString(), true);
        if (object == nullptr)
            return false;
        (m_target->*m_member)(object);
        return true;
    }

private:
    const IConstSkinDynamicObjectsDictionary& m_dictionary;
    T* m_target;
    Member m_member;
    Core::CCharString m_id;
};

// Calls a member taking a reference to I (a TIConnect<I>::Connect, for
// instance).
template <class T, class I>
class TConnectByRefCommand : public virtual IBuildCommand
{
public:
    typedef void (T::*Member)(I&);

    TConnectByRefCommand(const IConstSkinDynamicObjectsDictionary& dictionary, T* target, Member member,
                         const char* id)
        : m_dictionary(dictionary), m_target(target), m_member(member), m_id(id)
    {
    }

    bool Execute() override
    {
        I* object = GetDictionaryObject<I>(m_dictionary, m_id.GetString(), true);
        if (object == nullptr)
            return false;
        (m_target->*m_member)(*object);
        return true;
    }

private:
    const IConstSkinDynamicObjectsDictionary& m_dictionary;
    T* m_target;
    Member m_member;
    Core::CCharString m_id;
};

// Calls a member taking a name and a reference to I; the name is the one
// given, or the id when none was.
template <class T, class I>
class TConnectByRefWithIdCommand : public virtual IBuildCommand
{
public:
    typedef void (T::*Member)(const char*, I&);

    TConnectByRefWithIdCommand(const IConstSkinDynamicObjectsDictionary& dictionary, T* target, Member member,
                               const char* id, const char* name)
        : m_dictionary(dictionary), m_target(target), m_member(member), m_id(id), m_name(name),
          m_hasName(name != nullptr)
    {
    }

    bool Execute() override
    {
        I* object = GetDictionaryObject<I>(m_dictionary, m_id.GetString(), true);
        if (object == nullptr)
            return false;
        (m_target->*m_member)(m_hasName ? m_name.GetString() : m_id.GetString(), *object);
        return true;
    }

private:
    const IConstSkinDynamicObjectsDictionary& m_dictionary;
    T* m_target;
    Member m_member;
    Core::CCharString m_id;
    Core::CCharString m_name;
    bool m_hasName;
};

} // namespace AppEngine
} // namespace Tavrel
