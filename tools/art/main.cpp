// orvanta_art <program folder>: draws the art and writes the image packs, the programs' resource
// packs and the ads web-sim serves into the program folder. A build step; nothing it makes is kept in the
// repository.
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/art/packs.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s <program folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = std::string(argv[1]) + "/";
  std::vector<art::PackPlan> plans = art::OrvantaPacks();
  for (auto& p : art::GamePacks()) plans.push_back(std::move(p));
  for (auto& p : art::ProgramPacks()) plans.push_back(std::move(p));

  // Every job of every pack goes to a pool of threads; each writes only its own slot.
  struct Job {
    const std::function<art::Entries()>* make;
    art::Entries result;
  };
  std::vector<std::vector<Job>> jobs(plans.size());
  std::vector<Job*> queue;
  for (size_t p = 0; p < plans.size(); ++p) {
    for (auto& make : plans[p].jobs) jobs[p].push_back(Job{&make, {}});
    for (auto& job : jobs[p]) queue.push_back(&job);
  }
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  const unsigned n = std::max(1u, std::thread::hardware_concurrency());
  for (unsigned i = 0; i < n; ++i)
    workers.emplace_back([&] {
      for (size_t k; (k = next++) < queue.size();) queue[k]->result = (*queue[k]->make)();
    });
  for (auto& w : workers) w.join();

  int failures = 0;
  for (const art::FilePlan& file : art::WebFiles()) {
    const std::filesystem::path path = folder + file.path;
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    const std::vector<uint8_t> bytes = file.draw();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
      fprintf(stderr, "orvanta_art: cannot write %s\n", path.c_str());
      ++failures;
    }
  }
  for (size_t p = 0; p < plans.size(); ++p) {
    std::vector<platform::PackEntry> entries;
    for (auto& job : jobs[p])
      for (auto& e : job.result) entries.push_back(std::move(e));
    const std::string path = folder + plans[p].file;
    if (!platform::WriteResourcePack(path, entries)) {
      fprintf(stderr, "orvanta_art: cannot write %s\n", path.c_str());
      ++failures;
    }
  }
  return failures ? 1 : 0;
}
