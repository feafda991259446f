// Web service replies as a hostile server could send them, read as the shell reads them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "orvanta/app/core/AppUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string reply(reinterpret_cast<const char*>(data), size);
  Json::Value root;
  if (ParseWebReply(reply, root)) {
    (void)WebReplySucceeded(root);
    (void)GetWebReplyError(root);
    // The members the word list's check reads.
    const Json::Value& md5 = root["data"]["md5"];
    const Json::Value& url = root["data"]["url"];
    if (md5.isString() && url.isString()) (void)(md5.asString().size() + url.asString().size());
  }
  Json::Value any;
  (void)ParseJsonText(reply.data(), reply.data() + reply.size(), any, nullptr);
  return 0;
}
