/*
 * Makes a default-usage constant buffer of a fixed size and pairs it with the register and stages
 * it serves. Create does the one step that can fail and hands the finished record out as a
 * shared_ptr; Upload then sends new contents through the context and binds the buffer in the same
 * call.
 */
#include "Rendering/D3D9/Device/ConstantBufferBinding.h"

#include <new>
#include <utility>

namespace tevra {

ConstantBufferBinding::ConstantBufferBinding(Microsoft::WRL::ComPtr<ID3D11Buffer> buffer, ID3D11DeviceContext* context,
                                             uint32_t byteSize, uint32_t stageMask, uint32_t slot)
    : buffer(std::move(buffer)), context(context), byteSize(byteSize), stageMask(stageMask), slot(slot)
{
}

std::shared_ptr<ConstantBufferBinding> ConstantBufferBinding::Create(ID3D11Device* device, ID3D11DeviceContext* context,
                                                                     uint32_t byteSize, uint32_t stageMask,
                                                                     uint32_t slot)
{
    // Default usage is what lets Upload write through UpdateSubresource, which refuses dynamic and
    // immutable buffers. Direct3D 11 wants ByteWidth in multiples of 16, so a size such as 40
    // makes CreateBuffer fail and Create return null.
    D3D11_BUFFER_DESC description{};
    description.ByteWidth = byteSize;
    description.Usage = D3D11_USAGE_DEFAULT;
    description.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
    Microsoft::WRL::ComPtr<ID3D11Buffer> buffer;
    if (FAILED(device->CreateBuffer(&description, nullptr, buffer.GetAddressOf()))) return nullptr;
    // A failed nothrow allocation also yields an empty pointer, so callers have one null result to
    // test.
    return std::shared_ptr<ConstantBufferBinding>(
        new (std::nothrow) ConstantBufferBinding(std::move(buffer), context, byteSize, stageMask, slot));
}

void ConstantBufferBinding::Upload(const void* data) const
{
    context->UpdateSubresource(buffer.Get(), 0, nullptr, data, byteSize, 0);
    ID3D11Buffer* buffers[] = {buffer.Get()};
    // The two tests are independent: a mask of 3 binds the same buffer at the same slot in both
    // stages.
    if (stageMask & StageMaskVertex) context->VSSetConstantBuffers(slot, 1, buffers);
    if (stageMask & StageMaskPixel) context->PSSetConstantBuffers(slot, 1, buffers);
}

}  // namespace tevra
