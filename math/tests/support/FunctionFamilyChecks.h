#pragma once

// The checks every family of stateless functions passes (the unary and the
// binary members of the scalar library): distinct class ids, identity and
// registration under the family's interface only, factory-made members,
// the shared instance and its clones, and the typed XML round trip.
//
// A family describes its members in a table of cases, each with the fields
// `member`, `typeName`, `classId`, `getInstance`, `typeInfoName`,
// `typeInfoId` and `registered`; `evaluatesLike(case, function)` checks that
// a function computes what the case's library function does.

#include "math/tests/support/XmlRoundTrip.h"

#include "foundation/runtime/ObjectsFactory.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace Tavrel {
namespace Math {
namespace Testing {

template <class Case, std::size_t N>
void ExpectDistinctClassIds(const Case (&members)[N])
{
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = i + 1; j < N; ++j)
            EXPECT_STRNE(members[i].classId, members[j].classId);
}

// Each member names its type and id, is registered under `interfaceId`
// and under none of `otherInterfaceIds`, cannot be made by its class id
// alone, and is not found under its id in another letter case.
template <class Case, std::size_t N>
void ExpectIdentityAndRegistration(const Case (&members)[N], const char* interfaceId,
                                   std::initializer_list<const char*> otherInterfaceIds)
{
    for (const Case& m : members)
    {
        SCOPED_TRACE(m.member);
        EXPECT_STREQ(m.typeName, m.typeInfoName());
        EXPECT_STREQ(m.classId, m.typeInfoId());
        EXPECT_TRUE(*m.registered);
        EXPECT_TRUE(Runtime::IsObjectFactoryRegistered(m.classId, interfaceId));
        EXPECT_FALSE(Runtime::IsObjectFactoryRegistered(m.classId, m.classId));
        EXPECT_EQ(nullptr, Runtime::CreateObjectByClassId(m.classId));
        for (const char* other : otherInterfaceIds)
            EXPECT_EQ(nullptr, Runtime::CreateObject(m.classId, other));

        // Identifiers are exact byte strings: another letter case is another id.
        std::string upper(m.classId), lower(m.classId);
        std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        ASSERT_TRUE(upper != m.classId || lower != m.classId);
        if (upper != m.classId)
        {
            EXPECT_EQ(nullptr, Runtime::CreateObject(upper.c_str(), interfaceId));
        }
        if (lower != m.classId)
        {
            EXPECT_EQ(nullptr, Runtime::CreateObject(lower.c_str(), interfaceId));
        }
    }
}

// The factory makes a new member under the family's interface, never the
// shared instance.
template <class Interface, class Case, std::size_t N, class EvaluatesLike>
void ExpectFactoryMadeMembers(const Case (&members)[N], const char* interfaceId, const EvaluatesLike& evaluatesLike)
{
    for (const Case& m : members)
    {
        SCOPED_TRACE(m.member);
        std::unique_ptr<Interface> f(static_cast<Interface*>(Runtime::CreateObject(m.classId, interfaceId)));
        ASSERT_NE(nullptr, f);
        EXPECT_NE(m.getInstance(), f.get());
        EXPECT_STREQ(m.classId, f->GetTypeId());
        evaluatesLike(m, *f);
    }
}

// The shared instance is one; its clones (and theirs) are new members the
// caller deletes, and deleting them leaves the shared one as it was.
template <class Interface, class Case, std::size_t N, class EvaluatesLike>
void ExpectSharedInstanceAndClones(const Case (&members)[N], const EvaluatesLike& evaluatesLike)
{
    for (const Case& m : members)
    {
        SCOPED_TRACE(m.member);
        Interface* shared = m.getInstance();
        ASSERT_NE(nullptr, shared);
        EXPECT_EQ(shared, m.getInstance());
        EXPECT_STREQ(m.classId, shared->GetTypeId());

        Interface* first = shared->Clone();
        Interface* second = shared->Clone();
        ASSERT_NE(nullptr, first);
        ASSERT_NE(nullptr, second);
        EXPECT_NE(shared, first);
        EXPECT_NE(first, second);
        EXPECT_STREQ(shared->GetTypeId(), first->GetTypeId());
        Interface* cloneOfClone = first->Clone();
        EXPECT_STREQ(m.classId, cloneOfClone->GetTypeId());
        evaluatesLike(m, *first);
        delete first;
        delete cloneOfClone;
        // The shared instance outlives the clones and stays the same.
        EXPECT_EQ(shared, m.getInstance());
        evaluatesLike(m, *shared);
        delete second;
    }
}

template <class Interface, class Case, std::size_t N, class EvaluatesLike>
void ExpectXmlRoundTrips(const Case (&members)[N], const EvaluatesLike& evaluatesLike)
{
    for (const Case& m : members)
    {
        SCOPED_TRACE(m.member);
        const std::unique_ptr<Interface> read = RoundTripTyped<Interface>(*m.getInstance());
        ASSERT_NE(nullptr, read);
        EXPECT_NE(m.getInstance(), read.get());
        EXPECT_STREQ(m.classId, read->GetTypeId());
        evaluatesLike(m, *read);
    }
}

} // namespace Testing
} // namespace Math
} // namespace Tavrel
