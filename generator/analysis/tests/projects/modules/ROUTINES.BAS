Attribute VB_Name = "ROUTINES"
Option Explicit
REM EQU Kingaku = 金額
rem equ Hinmei=品名
REM EQU QXVB = 受注
REM EQU ab = 短すぎ
REM EQU Toolongname = 長すぎ
REM EQU Empty =
REM EQU NoEqualSign
REM EQU Kingaku2 = 金額
REM EQU Tanka = unitprice
REM a comment: Sub NotAHeader()
' Sub NotAHeaderEither()
Dim Total As Long

Public Function 金額_CHECK(ByVal Kingaku, _
                           ByVal Tanka _
                           ) As Integer
End Function

Private Static Sub Kingaku_INIT()
End Sub

Sub Report_Totals _
    (ByVal Count As Long)
End Sub

Static Function Broken_CHECK(ByVal Value As Variant
End Function

Public Declare Function GetTickCount Lib "kernel32" () As Long
Property Get Grand() As Long
End Property
