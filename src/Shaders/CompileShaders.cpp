// The build's shader compiler: compiles every line of a list "output, source, profile, entry point, defines" (tab
// separated, the defines NAME=VALUE separated by blanks) with the system's compiler and writes the bytecode.

#include "Rendering/D3D/Shader/ShaderCompilerLibrary.h"

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Empty parts are dropped, so doubled separators count as one. A list line therefore needs text in
// each column before the defines: an empty column would move the later ones to the left.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream stream(text);
    while (std::getline(stream, part, separator))
        if (!part.empty()) parts.push_back(part);
    return parts;
}

// Build paths are Unix paths; Wine maps them through its Z: drive.
std::string WindowsPath(const std::string& path)
{
    // A relative path is returned as it is; /build/a.hlsl becomes Z:\build\a.hlsl.
    if (path.empty() || path[0] != '/') return path;
    std::string result = "Z:" + path;
    for (char& c : result)
        if (c == '/') c = '\\';
    return result;
}

bool CompileOne(const tevra::ShaderCompilerFunctions& compiler, const std::string& line)
{
    const std::vector<std::string> fields = Split(line, '\t');
    // The fifth field, the defines, may be missing.
    if (fields.size() < 4) {
        fprintf(stderr, "malformed shader line: %s\n", line.c_str());
        return false;
    }
    const std::string& output = fields[0];
    const std::string& input = fields[1];
    std::ifstream file(WindowsPath(input), std::ios::binary);
    const std::string source((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A file that did not open has its fail bit set without the end-of-file bit and stops here. An
    // empty file passes and is left to the compiler to judge.
    if (!file.good() && !file.eof()) {
        fprintf(stderr, "%s: cannot be read\n", input.c_str());
        return false;
    }
    std::vector<std::string> defineText = fields.size() > 4 ? Split(fields[4], ' ') : std::vector<std::string>{};
    std::vector<std::string> names, values;
    for (const std::string& define : defineText) {
        // A name without '=' gets the value 1, as on a compiler's command line. Only the first '='
        // splits, so A=1=2 defines A as 1=2.
        const size_t equals = define.find('=');
        names.push_back(define.substr(0, equals));
        values.push_back(equals == std::string::npos ? "1" : define.substr(equals + 1));
    }
    // The macros point into the strings of names and values, so both vectors must be complete
    // before this loop and stay unchanged until the compile call returns.
    std::vector<D3D_SHADER_MACRO> defines;
    defines.reserve(names.size() + 1);
    for (size_t i = 0; i < names.size(); ++i) defines.push_back({names[i].c_str(), values[i].c_str()});
    // D3DCompile finds the end of the array by this pair of nulls.
    defines.push_back({nullptr, nullptr});

    ID3DBlob* code = nullptr;
    ID3DBlob* errors = nullptr;
    // The list has the profile before the entry point, while the compiler takes the entry point
    // first. The null include handler means that a source with an #include does not compile.
    const HRESULT result =
        compiler.compile(source.data(), source.size(), input.c_str(), defines.data(), nullptr, fields[3].c_str(),
                         fields[2].c_str(), D3DCOMPILE_OPTIMIZATION_LEVEL3, 0, &code, &errors);
    // Printed before the result is tested, because a successful compilation can leave warnings
    // here.
    if (errors) {
        fprintf(stderr, "%.*s", static_cast<int>(errors->GetBufferSize()),
                static_cast<const char*>(errors->GetBufferPointer()));
        errors->Release();
    }
    if (FAILED(result) || !code) {
        fprintf(stderr, "%s (%s %s%s): compilation failed: 0x%08lx\n", input.c_str(), fields[2].c_str(),
                fields[3].c_str(), fields.size() > 4 ? fields[4].c_str() : "", static_cast<unsigned long>(result));
        if (code) code->Release();
        return false;
    }
    std::ofstream out(WindowsPath(output), std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(code->GetBufferPointer()), static_cast<std::streamsize>(code->GetBufferSize()));
    code->Release();
    // Closed before the test, so that a failure to write the last buffered bytes is noticed too.
    out.close();
    if (!out) {
        fprintf(stderr, "%s: cannot be written\n", output.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: CompileShaders LIST\n");
        return 2;
    }
    const tevra::ShaderCompilerFunctions* compiler = tevra::LoadShaderCompiler();
    if (!compiler) {
        fprintf(stderr, "the shader compiler library cannot be loaded\n");
        return 1;
    }
    std::ifstream list(WindowsPath(argv[1]));
    if (!list) {
        fprintf(stderr, "%s: cannot be read\n", argv[1]);
        return 1;
    }
    // A failed line does not end the run: the remaining shaders are still compiled, and the exit
    // code is 1 if any of them failed.
    bool ok = true;
    std::string line;
    while (std::getline(list, line))
        if (!line.empty() && !CompileOne(*compiler, line)) ok = false;
    return ok ? 0 : 1;
}
