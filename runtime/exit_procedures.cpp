/*
 * Keeps a stack of heap records, each holding a procedure and the ExitProcedure value it
 * displaced; while records exist, ExitProcedure points at RunRecordedExit. RunExitProcedures calls
 * ExitProcedure over and over, and each call restores the displaced value, so records run newest
 * first and then hand the loop back to any procedure installed directly.
 */
#include "runtime/exit_procedures.h"

#include "runtime/exports.h"
#include "runtime/heap.h"
#include "runtime/runtime_thread_variables.h"

namespace System {

ExitProc ExitProcedure = nullptr;

namespace {

struct ExitRecord {
  ExitRecord* next;
  ExitProc replaced;  // the ExitProcedure value this record displaced
  ExitProc procedure;
};

ExitRecord* exitRecords = nullptr;

// Unlinks and frees the record before calling its procedure, so a procedure that adds another exit
// procedure pushes a fresh record that runs next.
void RunRecordedExit() {
  ExitRecord* head = exitRecords;
  if (!head) return;
  exitRecords = head->next;
  ExitProcedure = head->replaced;
  ExitProc p = head->procedure;
  ReleaseMemory(head, sizeof(ExitRecord));
  p();
}

}  // namespace

void AddExitProcedure(ExitProc p) {
  auto* r = static_cast<ExitRecord*>(AllocateMemory(sizeof(ExitRecord)));
  if (!r) return;  // the heap's error hook answered "nil"
  r->next = exitRecords;
  r->replaced = ExitProcedure;
  r->procedure = p;
  exitRecords = r;
  ExitProcedure = RunRecordedExit;
}

void RunExitProcedures() {
  for (;;) {
    ExitProc p = ExitProcedure;
    if (!p) return;
    // Cleared before the call, so a procedure that neither chains nor restores a value ends the
    // loop instead of running again.
    ExitProcedure = nullptr;
    RuntimeThreadVars().pendingIoError = 0;
    p();
  }
}

TAVRIL_EXPORT(2293, "ExitProcedure", Variable, &ExitProcedure);
TAVRIL_EXPORT(2317, "AddExitProcedure", Routine, &AddExitProcedure);

}  // namespace System
