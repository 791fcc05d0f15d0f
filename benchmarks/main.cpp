// Runs the registered benchmarks and prints their figures. The table goes into a record
// file only when one is named, so a filtered or failed run cannot overwrite the record:
//
//     vindrel_bench [FILE] [--benchmark_filter=... and the library's other flags]
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

int main (int argc, char** argv)
{
    std::vector<char*> args { argv[0] };
    std::string out, format = "--benchmark_out_format=console";
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg (argv[i]);
        if (out.empty() && ! arg.empty() && arg[0] != '-')
            out = "--benchmark_out=" + arg;
        else
            args.push_back (argv[i]);
    }
    if (! out.empty())
    {
        args.push_back (out.data());
        args.push_back (format.data());
    }
    int n = static_cast<int> (args.size());
    benchmark::Initialize (&n, args.data());
    if (benchmark::ReportUnrecognizedArguments (n, args.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
