// Image files written: the save export.
#include "api/Handles.h"
#include "surfaces/ImageSaver.h"

extern "C" {

GpStatus KXGdipSaveImageToFile(GpImage* image, const WCHAR* filename, const void* clsidEncoder,
                               const void* encoderParams) {
    (void)clsidEncoder, (void)encoderParams;  // the name's extension chooses the format
    if (!ToObject(image) || !filename) return InvalidParameter;
    return kx5::SaveBitmapFile(ToObject(image), filename);
}

}  // extern "C"
