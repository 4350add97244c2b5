// A player controller that content may select in place of ASelvaneController. It carries an
// in-memory byte archive that nothing writes or reads, and it touches no file.
#pragma once
#include "Palecrest/Control/SelvaneController.h"
#include "Serialization/BufferArchive.h"

class ASelvaneControllerSaveOut : public ASelvaneController
{
    DECLARE_CLASS(ASelvaneControllerSaveOut, ASelvaneController)

    ASelvaneControllerSaveOut() = default;

    const FBufferArchive& GetArchive() const { return Archive; }

private:
    FBufferArchive Archive;
};
