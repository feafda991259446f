// The envelope and the login messages as they travel.
#include <gtest/gtest.h>

#include <string>

#include "BaseMsg.pb.h"
#include "KChannelInMsg.pb.h"
#include "KChannelMediaMsg.pb.h"
#include "KChannelMsg.pb.h"
#include "net_fixture.h"
#include "orvanta/Net/MessageRouter.h"
#include "orvanta/Net/NetDispatch.h"

namespace net_test {
namespace {

// Builds one number field by hand, so the tests do not check the schema against itself. The tag
// takes one byte, which holds for fields 1 to 15. Seven bits go out at a time, lowest first, with
// the high bit set while more follow: field 1 with 8196 gives 08 84 40. A value of 0 still writes
// one byte.
std::string Varint(int field, uint64_t value) {
  std::string out(1, static_cast<char>(field << 3));
  do {
    uint8_t b = value & 0x7F;
    value >>= 7;
    out.push_back(static_cast<char>(value ? (b | 0x80) : b));
  } while (value);
  return out;
}

TEST(Envelope, ReadsTheIdWhereverFieldOneIsAndKeepsUnnamedIds) {
  BaseMsg m;
  ASSERT_TRUE(m.ParseFromString(Varint(2, 42) + Varint(1, 8196) + Varint(4, 1)));  // enter result, reordered
  EXPECT_EQ(m.msg(), eReturnEnterKChannel);
  // Without field 1 the id reads as MSG_TYPE_START, and the id from the previous parse does not
  // linger.
  ASSERT_TRUE(m.ParseFromString(Varint(2, 42)));
  EXPECT_EQ(m.msg(), MSG_TYPE_START);
  // An id the enum has no name for keeps its number.
  ASSERT_TRUE(m.ParseFromString(Varint(1, 8361)));
  EXPECT_EQ(static_cast<int>(m.msg()), 8361);
  m.set_msg(MSG_TYPE_START);
  // MSG_TYPE_START is the default value, which is not written, so such an envelope has no bytes at
  // all.
  EXPECT_TRUE(m.SerializeAsString().empty());
  m.set_msg(eReturnEnterKChannel);
  EXPECT_EQ(m.SerializeAsString().size(), 3u);
}

// Routes name their messages by class, without the schemas' descriptors: the names must agree.
TEST(Envelope, AMessageClassNamesTheMessageAsItsSchemaDoes) {
  // Both sides give the bare name, without the namespace or package around the message.
  EXPECT_EQ(CMessageRouter::MessageNameOf<BaseMsg>(), BaseMsg::descriptor()->name());
  EXPECT_EQ(CMessageRouter::MessageNameOf<KChannelMediaMsg::ReturnLoginKMedia>(),
            KChannelMediaMsg::ReturnLoginKMedia::descriptor()->name());
  EXPECT_EQ(CMessageRouter::MessageNameOf<KChannelMsg::NotifyLeaveKChannel>(),
            KChannelMsg::NotifyLeaveKChannel::descriptor()->name());
  EXPECT_EQ(CMessageRouter::MessageNameOf<KChannelInMsg::ReturnUserLoginTokenKChannel>(),
            KChannelInMsg::ReturnUserLoginTokenKChannel::descriptor()->name());
  // Text that is not a mangled class name comes back unchanged.
  EXPECT_EQ(CMessageRouter::UnqualifiedClassName("not a mangled name"), "not a mangled name");
}

// The expected bytes fix the field numbers and their order on the wire. A key that was never set
// leaves no trace, and once set it follows as field 5.
TEST(Envelope, ALoginWritesTheKeyOnlyWhenThereIsOne) {
  KChannelMediaMsg::RequestLoginKMedia login;
  login.set_msg(eRequestLoginKMedia);
  login.set_userid(1);
  login.set_channelid(2);
  login.set_token(3);
  EXPECT_EQ(login.SerializeAsString(), Varint(1, 4097) + Varint(2, 1) + Varint(3, 2) + Varint(4, 3));
  login.set_reconn_key(77);
  EXPECT_EQ(login.SerializeAsString(),
            Varint(1, 4097) + Varint(2, 1) + Varint(3, 2) + Varint(4, 3) + Varint(5, 77));
}

class LoginReply : public NetFixture {};

TEST_F(LoginReply, ASuccessfulReplySetsTheKeyEvenToZero) {
  // Differs from both keys below, so a reply that left the key alone would be noticed.
  me->m_dwMediaReconnKey = 55;
  // Return codes 1 and 3 both count as success. The second round starts with 77 from the first and
  // must bring it to 0, so a zero key is stored and not passed over.
  for (auto [retcode, key] : {std::pair{1, 77u}, {3, 0u}}) {
    KChannelMediaMsg::ReturnLoginKMedia reply;
    reply.set_msg(eReturnLoginKMedia);
    reply.set_retcode(static_cast<KChannelMediaMsg::RETURN_LOGIN_CODE>(retcode));
    reply.set_reconn_key(key);
    const std::string bytes = reply.SerializeAsString();
    DispatchNetMessage(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_EQ(me->m_dwMediaReconnKey, key) << retcode;
  }
  EXPECT_TRUE(Dispatched().empty());  // the login reply is the connection's own
}

TEST_F(LoginReply, AReplyThatDoesNotParseIsDroppedNotTakenAsAFailure) {
  // A complete id followed by the tag of field 3 with its value cut off, so the parse runs out of
  // bytes.
  const std::string truncated = Varint(1, 4098) + Varint(3, 1).substr(0, 1);
  DispatchNetMessage(truncated.data(), static_cast<int>(truncated.size()));
  // A reply taken as a failed login would show up as an error or a quit, so both are checked.
  EXPECT_TRUE(service->errors.empty());
  EXPECT_FALSE(orvanta_test::DrainMessages());  // no quit
}

}  // namespace
}  // namespace net_test
